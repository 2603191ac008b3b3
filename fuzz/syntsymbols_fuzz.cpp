// Fuzz target: a "SYNTSYMBOLS.DAT" of any bytes. Whatever is read must write back as version 2
// and read again as the same number of symbols, whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>

#include "core/synthetic/syntbank.h"

using namespace kh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const sSyntFileContents read = ReadSyntSymbols(in, QStringLiteral("SYNTSYMBOLS.DAT"));
    if (read.status == sSyntFileContents::Status::Foreign)
        return 0;

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    const uint32_t version = kSyntFileVersion;
    if (out.write(reinterpret_cast<const char*>(&version), sizeof version) != sizeof version)
        std::abort();
    for (const auto& s : read.symbols)
        if (!s->Write(out))
            std::abort();
    out.close();

    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    const sSyntFileContents reread = ReadSyntSymbols(again, QStringLiteral("SYNTSYMBOLS.DAT"));
    if (reread.status != sSyntFileContents::Status::Read || reread.symbols.size() != read.symbols.size())
        std::abort();
    return 0;
}
