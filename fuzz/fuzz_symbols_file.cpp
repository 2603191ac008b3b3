// "SYMBOLS.DAT" as the symbol-information bank loads it. What it keeps of any file, it saves
// and loads again whole, with the same stamps.

#include "core/catalogue/symbolinfo.h"
#include "fuzz/fuzz_support.h"


using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FolderWithInput(CSymbolInfoBank::kFileName, data, size);
    CSymbolInfoBank bank;
    bank.SetFolder(folder);
    // The result is ignored because arbitrary input may be refused. The checks below run on
    // whatever entries the bank holds, and even with none it must still save and reload.
    bank.Load();
    for (int i = 0; i < bank.GetCount(); ++i) {
        const CSymbolInfo* info = bank.GetAt(i);
        // Only a non-null result is required, so two entries sharing an id pass whichever one is
        // returned.
        fuzz::Check(bank.FindById(info->Id()) != nullptr, "every entry is found by its id");
        (void)info->GetTradingHoursText();
        (void)info->IsInSession(FileTimeNow());
    }

    const QString copy = fuzz::CopyFolder(folder);
    bank.SetFolder(copy);
    fuzz::Check(bank.Save(), "the bank saves into a writable folder");
    CSymbolInfoBank again;
    again.SetFolder(copy);
    // Load's result alone is not enough: the warning must be empty too.
    fuzz::Check(again.Load() && again.LoadWarning().isEmpty(), "what the bank saved loads undamaged");
    // Compares the entry count and both stamps, not the fields of each entry.
    fuzz::Check(again.GetCount() == bank.GetCount() && again.GetStampA() == bank.GetStampA() &&
                    again.GetStampB() == bank.GetStampB(),
                "what the bank saved loads whole");
    return 0;
}
