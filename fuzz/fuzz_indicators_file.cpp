// "AvailableIndicators.DAT" as the indicator catalogue loads it: any file leaves the whole
// catalogue with terminated names, and what it saves loads again to the same bytes.

#include "fuzz/fuzz_support.h"
#include "shell/charts/availableindicators.h"

#include <QFile>

using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FolderWithInput(AvailableIndicators::kFileName, data, size);
    AvailableIndicators cat;
    // The load result is not checked here, since damaged input may be refused; the checks below
    // must hold either way.
    cat.Build(folder);
    fuzz::Check(cat.Count() == 90, "every catalogue entry is there");
    for (const sIndicatorUsage& r : cat.TopUsed())
        fuzz::Check(r.name[sIndicatorUsage::kNameChars - 1] == 0, "a top-used name ends inside its field");
    // Starting at 1 gives each entry a predecessor, so a list of none or one passes; equal counts
    // may stand in any order.
    for (size_t i = 1; i < cat.TopUsed().size(); ++i)
        fuzz::Check(cat.TopUsed()[i - 1].uses >= cat.TopUsed()[i].uses, "the most used come first");
    fuzz::Check(cat.SaveUsage(), "the catalogue is written");
    QFile f(cat.FilePath());
    fuzz::Check(f.open(QIODevice::ReadOnly), "the written file opens");
    // Read into memory and closed before the second save, which starts from the same folder and is
    // compared through this same path.
    const QByteArray first = f.readAll();
    f.close();
    AvailableIndicators again;
    // Here the result does matter: anything but Read means the catalogue could not load its own
    // output.
    fuzz::Check(again.Build(folder) == AvailableIndicators::Load::Read, "the written file is whole");
    fuzz::Check(again.SaveUsage(), "the catalogue is written again");
    // Reopening starts again at the first byte, so the whole file is compared.
    fuzz::Check(f.open(QIODevice::ReadOnly) && f.readAll() == first, "what was saved loads to the same bytes");
    return 0;
}
