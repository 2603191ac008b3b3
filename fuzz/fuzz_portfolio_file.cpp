// The portfolios' files as the portfolios window reads them: the input is a portfolio file (its
// header's count tells how many positions to read) and, parsed on its own, an index. What reads
// writes the same bytes back; a damaged portfolio file is set aside.

#include "fuzz/fuzz_support.h"
#include "windows/quotes/portfoliostore.h"

#include <QFile>

#include <cmath>
#include <cstring>

using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<sPortfolioEntry> entries;
    if (ParsePortfolioIndex(bytes, entries, nullptr)) {
        for (const sPortfolioEntry& e : entries)
            fuzz::Check(IsPortfolioFileName(e.fileName), "only portfolio file names are taken");
        // What the index holds goes back whole; bytes behind a name's terminator are not kept, so
        // the written index is compared with itself read again.
        const QByteArray once = PortfolioIndexBytes(entries);
        fuzz::Check(once.size() == bytes.size(), "an index that reads writes every entry");
        std::vector<sPortfolioEntry> again;
        fuzz::Check(ParsePortfolioIndex(once, again, nullptr), "a written index reads");
        fuzz::Check(PortfolioIndexBytes(again) == once, "and writes the same bytes");
    }

    sPortfolioHeader header;
    if (size >= sizeof header)
        std::memcpy(&header, data, sizeof header);
    const QString name = QStringLiteral("20240101_000000000.kpf");
    const QString path = fuzz::FolderWithInput("20240101_000000000.kpf", data, size) + name;
    std::vector<CPortfolioRecord> positions;
    float cash = 0;
    const PortfolioLoad loaded = LoadPortfolioFile(path, header.positions, positions, cash, nullptr);
    if (loaded != PortfolioLoad::Loaded) {
        fuzz::Check(loaded == PortfolioLoad::Missing || !QFile::exists(path), "a damaged file is set aside");
        fuzz::Check(positions.size() <= header.positions, "no more positions than counted");
        return 0;
    }
    fuzz::Check(positions.size() == header.positions, "every counted position");
    const QByteArray written = PortfolioFileBytes(header, positions, cash);
    std::vector<CPortfolioRecord> again;
    float cash2 = 0;
    fuzz::Check(ParsePortfolioFile(written, header.positions, again, cash2, nullptr), "what was written reads");
    fuzz::Check(PortfolioFileBytes(header, again, cash2) == written, "the same bytes");
    for (CPortfolioRecord& r : positions)
        r.Value(r.lastPrice);
    const sPortfolioTotals t = PortfolioTotals(positions, cash);
    fuzz::Check(std::isfinite(t.equity) && std::isfinite(t.pl) && std::isfinite(t.plPercent), "sums stay finite");
    return 0;
}
