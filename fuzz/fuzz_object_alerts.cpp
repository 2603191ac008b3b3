// The alerts inside the object records of pages and templates, read as the page reader reads
// them: the first byte picks the owner (an indicator, a drawing tool or a KPaint fiber, each
// owning its own kind of alert), the second the record version (39, when alerts came, to 93),
// the rest is the alert list (a count and the alerts' records). A list that reads is written,
// and what was written reads back and writes the same bytes. The alerts' services are quiet:
// nothing is played, mailed or ordered.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QBuffer>

#include "alerts/objectalerts.h"
#include "alerts/quietservices.h"
#include "chart/model/charthost.h"
#include "chart/model/chartobject.h"
#include "chart/model/kinds.h"
#include "fuzz/fuzz_support.h"

using namespace kh;

namespace {

// What the objects ask of the shell, with the alerts made as the alerts window makes them.
class CAlertsHost : public IChartHost {
public:
    std::vector<uint8_t> ReadDefaultBlock(const QString&) override { return {}; }
    void WriteDefaultValue(const QString&, const void*, size_t) override {}
    void AddAlert(CBaseAlert*, bool) override {}
    void ForgetAlert(CBaseAlert*) override {}
    void UpdateAlertRow(CBaseAlert*) override {}
    void RemoveFromTrafficLight(CChartObject*) override {}
    std::unique_ptr<CBaseAlert> CreateObjectAlert(CChartObject* owner) override
    {
        return alerts::MakeObjectAlert(owner, m_services);
    }
    std::shared_ptr<ILinkedLevel> CreateLevel() override { return nullptr; }
    const sGlyphStrip* GlyphStrip() const override { return nullptr; }
    int ChartMaxBars() const override { return 2500; }
    CSymbol* FindOrCreateSymbol(const QString&) override { return nullptr; }
    CDHistory* GetRecorderSeries(const QString&, int32_t, float, int32_t) override { return nullptr; }

private:
    alerts::CQuietAlertServices m_services;
};

// The owners: a Moving Average, a trend line, a KPaint fiber.
std::unique_ptr<CChartObject> MakeOwner(uint8_t pick, IChartHost& host)
{
    switch (pick % 3) {
    case 0: return BuiltInObjectKinds().Create(2, host);
    case 1: return BuiltInToolKinds().Create(1, host);
    default: return BuiltInObjectKinds().Create(1000000, host);
    }
}

QByteArray AlertsOf(const CChartObject& owner)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    fuzz::Check(owner.SaveAlerts(b), "the alerts are written");
    return b.data();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static CAlertsHost host;
    const int version = 39 + data[1] % 55;
    std::unique_ptr<CChartObject> owner = MakeOwner(data[0], host);
    fuzz::Check(owner != nullptr, "the owner kinds are there");
    QByteArray input(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    if (!owner->LoadAlerts(in, version))
        return 0;
    const QByteArray first = AlertsOf(*owner);
    std::unique_ptr<CChartObject> again = MakeOwner(data[0], host);
    QByteArray copy = first;
    QBuffer back(&copy);
    back.open(QIODevice::ReadOnly);
    fuzz::Check(again->LoadAlerts(back, 93) && back.atEnd(), "the alerts written read back whole");
    fuzz::Check(AlertsOf(*again) == first, "and write the same bytes");
    return 0;
}
