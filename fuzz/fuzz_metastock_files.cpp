// A MetaStock folder's "MASTER" and "EMASTER" as the export reads them (the input: a 16-bit
// length of MASTER, MASTER, then EMASTER). Whatever they hold, the directory has at most 255
// entries, an export then adds or reuses one, and the files it writes read back the same.

#include "chart/model/basedata.h"
#include "fuzz/fuzz_support.h"
#include "windows/metastock/metastock.h"

#include <cstring>

using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint16_t split = 0;
    std::memcpy(&split, data, 2);
    const size_t masterSize = std::min<size_t>(split, size - 2);
    const QString folder = fuzz::FreshFolder();
    fuzz::WriteFile(folder + QStringLiteral("ms/MASTER"), data + 2, masterSize);
    fuzz::WriteFile(folder + QStringLiteral("ms/EMASTER"), data + 2 + masterSize, size - 2 - masterSize);

    CMsManager ms;
    ms.SetFolder(QStringLiteral("ms"), folder);
    ms.SetEnabled(true);
    const int before = ms.EntryCount();
    fuzz::Check(before <= metastock::kMaxEntries, "at most 255 entries");
    metastock::sSeriesExport s{QStringLiteral("EURUSD"), 'D', 0, {}};
    for (float v : {1240301.f, 1.5f, 2.f, 1.f, 1.75f, 300.f})
        s.words.push_back(ToMbfSingle(v));
    const bool exported = ms.ExportSeries(s);
    fuzz::Check(exported || before == metastock::kMaxEntries, "an export finds room unless the table is full");
    fuzz::Check(ms.EntryCount() <= before + 1, "an export adds one entry at most");

    CMsManager again;
    again.SetFolder(QStringLiteral("ms"), folder);
    again.SetEnabled(true);
    fuzz::Check(again.EntryCount() == ms.EntryCount(), "the written directory reads back whole");
    return 0;
}
