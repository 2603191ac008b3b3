// "SYNTSYMBOLS.DAT" as the bank loads it. Loading changes no byte of the file, whatever it
// holds; what the bank then saves loads whole, the same number of symbols, and saves again
// byte for byte.

#include "core/synthetic/syntbank.h"
#include "fuzz/fuzz_support.h"

#include <QFile>

using namespace kh;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FreshFolder();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::WriteFile(folder + QLatin1String(CSyntSymbolsBank::kFileName), input);
    CSyntSymbolsBank bank(folder);
    fuzz::Check(bank.Load(), "a file that is there is loaded");
    fuzz::Check(ReadAll(bank.FilePath()) == input, "loading leaves the file as it was");

    const QString copy = fuzz::CopyFolder(folder);
    CSyntSymbolsBank saved(copy);
    for (int i = 0; i < bank.GetCount(); ++i) {
        auto symbol = std::make_unique<CSyntSymbol>();
        symbol->SetFields(bank.GetAt(i)->Fields());
        saved.Add(std::move(symbol));
    }
    fuzz::Check(saved.Save(), "what was read is saved");
    const QByteArray first = ReadAll(saved.FilePath());

    CSyntSymbolsBank again(copy);
    fuzz::Check(again.Load() && again.LoadError().isEmpty() && again.GetCount() == bank.GetCount(),
                "the saved file loads whole");
    fuzz::Check(again.Save() && ReadAll(again.FilePath()) == first, "a saved file saves again the same");
    return 0;
}
