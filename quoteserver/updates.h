#pragma once
// Update files the server offers: the manifest (message 44) after the first login of a
// connection, file parts (message 7) on request 37, resumed where the client's bytes agree.

#include "quoteserver/options.h"
#include "quoteserver/wire.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kh::qs {

struct UpdateFile {
    std::string name;  // as sent: at most 31 bytes
    std::vector<uint8_t> data;
    uint32_t crc = 0;  // of the whole file
};

class Updates {
public:
    // Reads every regular file of the folder, in byte order of their names; `renames` lists
    // files sent under another name. Returns an error text, empty on success.
    std::string Load(const std::string& folder, const std::vector<UpdateNameOption>& renames);
    const std::vector<UpdateFile>& Files() const { return m_files; }
    const UpdateFile* Find(std::string_view name) const;

private:
    std::vector<UpdateFile> m_files;
};

// Manifest frames: {u32 count, count x {char[32] name, u32 CRC-32, u32 size}}, split so each
// fits a frame.
std::vector<Bytes> ManifestMessages(const std::vector<UpdateFile>& files);
// The answer to request 37: the part from `present` when the client's first `present` bytes
// have the CRC it sent, else from 0; at most `partSize` bytes.
Bytes FilePartMessage(const UpdateFile& file, uint32_t present, uint32_t crc, uint32_t partSize);

} // namespace kh::qs
