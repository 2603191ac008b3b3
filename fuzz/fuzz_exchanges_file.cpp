// "XCHNG.DAT" as the exchange bank loads it. What it keeps of any file, it saves and loads
// again whole, with the same stamp.

#include "core/catalogue/exchangebank.h"
#include "fuzz/fuzz_support.h"


using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FolderWithInput(CExchangeBank::kFileName, data, size);
    CExchangeBank bank;
    bank.SetFolder(folder);
    bank.Load();
    fuzz::Check(bank.GetCount() >= 1 && bank.GetAt(0)->Id() == CExchange::kSyntheticId,
                "the synthetic exchange stays first");

    const QString copy = fuzz::CopyFolder(folder);
    bank.SetFolder(copy);
    fuzz::Check(bank.Save(), "the bank saves into a writable folder");
    CExchangeBank again;
    again.SetFolder(copy);
    fuzz::Check(again.Load() && again.LoadWarning().isEmpty(), "what the bank saved loads undamaged");
    fuzz::Check(again.GetCount() == bank.GetCount() && again.GetStamp() == bank.GetStamp(),
                "what the bank saved loads whole");
    return 0;
}
