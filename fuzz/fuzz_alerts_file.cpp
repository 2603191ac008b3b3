// "KALERTS.DAT" as the alerts window loads it. A file loads whole or not at all (then it is set
// aside), and what loads saves and loads again the same, byte for byte.

#include "alerts/alertsstore.h"
#include "alerts/quietservices.h"
#include "fuzz/fuzz_support.h"

#include <QFile>

using namespace kh;
using namespace kh::alerts;

namespace {

std::vector<alerts::CBaseAlert*> Raw(const sAlertsStore& store)
{
    std::vector<alerts::CBaseAlert*> out;
    for (const auto& a : store.alerts)
        out.push_back(a.get());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FolderWithInput(kStoreFile, data, size);
    const QString path = folder + QString::fromLatin1(kStoreFile);
    CQuietAlertServices services;
    sAlertsStore store;
    const StoreLoad loaded = LoadAlertsStore(path, services, store);
    if (loaded == StoreLoad::Missing)
        return 0;
    if (loaded == StoreLoad::Damaged)
        fuzz::Check(store.keepFile || !QFile::exists(path), "a damaged store is set aside");
    // What was read, whole store or the alerts before the damage, saves and reads back the same.
    for (const auto& a : store.alerts)
        fuzz::Check(a->Kind() == kPriceAlert || a->Kind() == kTimeAlert, "only price and time alerts are stored");

    const QString copy = fuzz::CopyFolder(folder) + QString::fromLatin1(kStoreFile);
    fuzz::Check(SaveAlertsStore(copy, store.widths, Raw(store)), "the store is written");
    sAlertsStore again;
    fuzz::Check(LoadAlertsStore(copy, services, again) == StoreLoad::Loaded, "what was saved loads");
    fuzz::Check(again.widths == store.widths && again.alerts.size() == store.alerts.size(), "the same alerts");
    fuzz::Check(AlertsStoreBytes(again.widths, Raw(again)) == AlertsStoreBytes(store.widths, Raw(store)),
                "the same bytes");
    return 0;
}
