// The settings file ("registry.reg") as the settings store loads it, and the data feed's
// settings read from it. Ports are never 0, and what the store writes it reads back without
// a damaged line.

#include "core/feed/feedsettings.h"
#include "fuzz/fuzz_support.h"
#include "platform/registry.h"

using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    // Changes are gathered and written once, at the flush below.
    reg::Store::Instance().SetWriteDelay(24 * 3600 * 1000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FreshFolder();
    const QString file = folder + QStringLiteral("registry.reg");
    fuzz::WriteFile(file, data, size);
    reg::Store& store = reg::Store::Instance();
    store.SetFile(file);

    const QString app = QStringLiteral("Software\\Kavel Group\\Corvane4");
    CFeedSettings settings;
    settings.Load(app);
    fuzz::Check(settings.ManualPort() != 0 && settings.ProxyPort() != 0, "a port from the settings is never 0");
    if (auto key = reg::Key::Open(app + QStringLiteral("\\DataFeed"))) {
        (void)key->QueryBinary(QStringLiteral("LoginInfo"));
        (void)key->QueryString(QStringLiteral("PS_Address"), 255);
        (void)key->QueryQword(QStringLiteral("LastSymbolsTime"));
    }

    // A change rewrites the file from what was kept; it reads back clean.
    fuzz::Check(settings.Save(app).has_value(), "the settings are kept");
    fuzz::Check(store.Flush(), "the settings save into a writable folder");
    store.SetFile(file);
    fuzz::Check(store.LoadWarnings().isEmpty(), "what the store writes loads without damage");
    return 0;
}
