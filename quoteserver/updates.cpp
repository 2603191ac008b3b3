/*
 * Reads a folder of files into memory, each with its CRC, and turns them into frames: a manifest
 * that lists them and parts cut from one file. Load fills the list that Files and Find serve; the
 * two message builders keep no state, so each part request must carry the client's progress.
 */
#include "quoteserver/updates.h"

#include "quoteserver/history.h"
#include "quoteserver/news.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kh::qs {

namespace {

// The whole update is held in memory; bound it.
constexpr uintmax_t kMaxTotal = 512u << 20;
// An entry takes 40 bytes, so a full batch is 4 + 1000 * 40 = 40004 payload bytes, under the 65533
// that Frame::Finish accepts.
constexpr size_t kManifestBatch = 1000;

} // namespace

std::string Updates::Load(const std::string& folder, const std::vector<UpdateNameOption>& renames)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> paths;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            paths.push_back(it->path());
    // A failed increment also ends the loop, so without this test a partial listing would pass for
    // the whole folder.
    if (ec)
        return "cannot list update folder " + folder + ": " + ec.message();
    // Directory iteration has no defined order; sorting keeps the manifest the same from run to
    // run.
    std::sort(paths.begin(), paths.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });

    for (const UpdateNameOption& r : renames)
        if (std::none_of(paths.begin(), paths.end(), [&](const fs::path& p) { return p.filename() == r.file; }))
            return "--update-name: no file " + r.file + " in " + folder;

    // Errors up to here keep the previous list; later ones leave the files read so far.
    m_files.clear();
    uintmax_t total = 0;
    for (const fs::path& p : paths) {
        const std::string file = p.filename().native();
        UpdateFile u;
        const auto rename = std::find_if(renames.begin(), renames.end(), [&](const auto& r) { return r.file == file; });
        if (rename != renames.end()) {
            u.name = rename->name;  // as given: may be a name a client must refuse
        } else if (!Utf8ToAnsi(file, u.name) || u.name.size() > 31 || u.name.find('\0') != std::string::npos) {
            return "update file name " + file + " does not fit 31 bytes of Windows-1252";
        }
        // Find sees just the files already loaded, which is enough to catch a rename that collides
        // with another file. Names must be unique because a lookup stops at the first match.
        if (Find(u.name))
            return "two update files named " + u.name;
        // The size is added before the read, so a file that would pass the limit is never loaded.
        total += fs::file_size(p, ec);
        if (ec || total > kMaxTotal)
            return "update folder " + folder + " holds more than " + std::to_string(kMaxTotal >> 20) + " MB";
        std::ifstream in(p, std::ios::binary);
        u.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            return "cannot read update file " + p.string();
        u.crc = Crc32(u.data.data(), u.data.size());
        m_files.push_back(std::move(u));
    }
    return {};
}

const UpdateFile* Updates::Find(std::string_view name) const
{
    for (const UpdateFile& f : m_files)
        if (f.name == name)
            return &f;
    return nullptr;
}

std::vector<Bytes> ManifestMessages(const std::vector<UpdateFile>& files)
{
    std::vector<Bytes> out;
    // 2500 files give batches of 1000, 1000 and 500; an empty list gives no frame.
    for (size_t first = 0; first < files.size(); first += kManifestBatch) {
        const size_t count = std::min(kManifestBatch, files.size() - first);
        Frame f(44);
        f.W().U32(uint32_t(count));
        for (size_t i = first; i < first + count; ++i) {
            PutText(f.W(), files[i].name, 32);
            f.W().U32(files[i].crc).U32(uint32_t(files[i].data.size()));
        }
        out.push_back(f.Finish());
    }
    return out;
}

Bytes FilePartMessage(const UpdateFile& file, uint32_t present, uint32_t crc, uint32_t partSize)
{
    const size_t size = file.data.size();
    // Resume only over bytes that agree; anything else starts the file again.
    const uint32_t offset = present <= size && Crc32(file.data.data(), present) == crc ? present : 0;
    // With 1000 bytes, present 600 and partSize 300, this sends 600 to 899 with end mark 0;
    // present 900 then sends the last 100 with mark 1. A client that has the whole file gets an
    // empty part with mark 1.
    const size_t length = std::min<size_t>(partSize, size - offset);
    Frame f(7);
    PutText(f.W(), file.name, 32);
    f.W().U32(offset).U32(uint32_t(length)).U32(offset + length == size ? 1 : 0).U32(0);
    f.W().Bytes(file.data.data() + offset, length);
    return f.Finish();
}

} // namespace kh::qs
