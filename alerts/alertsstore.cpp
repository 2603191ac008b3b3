/*
 * Turns price and time alerts into bytes and back, and loads and saves those bytes as a file. The
 * layout is a version, a reserved word, the column widths, a count, and then for each alert a kind
 * word and the body that the alert reads or writes itself. Parsing runs front to back and stops at
 * the first damage, keeping the alerts already read, after which LoadAlertsStore tries to set the
 * file aside. AlertsStoreBytes has to write the fields in the order ParseAlertsStore reads them.
 */
#include "alerts/alertsstore.h"

#include "platform/atomicfile.h"
#include "alerts/alertio.h"
#include "platform/record.h"
#include "platform/storefile.h"

#include <QBuffer>

namespace kh::alerts {

using namespace io;

namespace {

// In files below this version the count directly follows the reserved word, and the default widths
// apply.
constexpr uint32_t kWidthsSinceVersion = 4;

} // namespace

bool ParseAlertsStore(const QByteArray& bytes, IAlertServices& services, sAlertsStore& store, QString* error)
{
    store = {};
    // What was read before the damage stays.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    uint32_t version = 0, reserved = 0, count = 0;
    if (!Get(file, version) || !Get(file, reserved))
        return fail(QStringLiteral("the header is cut short"));
    // A newer layout cannot be trusted to read as this one: none of its alerts are taken.
    if (version > kStoreVersion) {
        // The count is wanted only for the report; 0 stands for not known.
        if (!file.skip(12) || !Get(file, store.counted))
            store.counted = 0;
        return fail(QStringLiteral("version %1 is newer than this program's").arg(version));
    }
    // Filled locally and stored once complete, so a header cut inside the widths leaves none of
    // them half taken.
    ColumnWidths widths = kDefaultWidths;
    if (version >= kWidthsSinceVersion) {
        for (uint32_t& w : widths)
            if (!Get(file, w))
                return fail(QStringLiteral("the header is cut short"));
    }
    store.widths = widths;
    if (!Get(file, count))
        return fail(QStringLiteral("the header is cut short"));
    // Set before the loop so that a later failure can still tell how many alerts were expected.
    store.counted = count;
    // Every entry takes more than a kind word: a count beyond the file is damage, and the
    // entries there are are read up to it.
    const bool countFits = qint64(count) * 4 <= file.bytesAvailable();
    // Nothing is reserved by count, so a huge one costs no memory: the loop ends at the first kind
    // word that cannot be read. With a count of 1000 and 400 bytes left, 4000 exceeds 400 and the
    // message blames the count.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0;
        if (!Get(file, kind))
            return fail(countFits ? QStringLiteral("alert %1 is missing").arg(i + 1)
                                  : QStringLiteral("it counts %1 alerts but holds fewer").arg(count));
        std::unique_ptr<CBaseAlert> alert;
        // An unknown kind ends the parse, because records carry no length by which to skip to the
        // next one.
        if (kind == kPriceAlert)
            alert = std::make_unique<CPriceAlert>(services);
        else if (kind == kTimeAlert)
            alert = std::make_unique<CTimeAlert>(services);
        else
            return fail(QStringLiteral("alert %1 is of unknown kind %2").arg(i + 1).arg(kind));
        // Only a wholly read alert joins the store; a partly read one is destroyed on return.
        if (!alert->Read(file, int(version)))
            return fail(QStringLiteral("alert %1 is cut short").arg(i + 1));
        store.alerts.push_back(std::move(alert));
    }
    // Left-over bytes count as damage even though every counted alert is already in the store.
    if (file.bytesAvailable() != 0)
        return fail(QStringLiteral("%1 bytes follow the last alert").arg(file.bytesAvailable()));
    return true;
}

StoreLoad LoadAlertsStore(const QString& path, IAlertServices& services, sAlertsStore& store, QString* error)
{
    store = {};
    QByteArray bytes;
    QString why;
    const StoreFileOpen opened = ReadStoreFile(path, kMaxStoreBytes, bytes, &why);
    if (opened == StoreFileOpen::Missing)
        return StoreLoad::Missing;
    // A file that exists but could not be read skips the parse and is handled as damaged, with the
    // reason from ReadStoreFile.
    if (opened == StoreFileOpen::Opened && ParseAlertsStore(bytes, services, store, &why))
        return StoreLoad::Loaded;
    QString read;
    // Damage in the third of five alerts gives "2 of its 5 alerts were read".
    if (store.counted)
        read = QStringLiteral("%1 of its %2 alerts were read").arg(store.alerts.size()).arg(store.counted);
    else
        read = store.alerts.empty() ? QStringLiteral("no alert was read")
                                    : QStringLiteral("%1 alerts were read").arg(store.alerts.size());
    const QString aside = SetFileAside(path);
    store.keepFile = aside.isEmpty();
    // The texts go into one arg call, so a percent sign and digit inside the path are not taken
    // for a placeholder.
    if (error)
        *error = aside.isEmpty()
                     ? QStringLiteral("%1: %2; %3. The file could not be set aside and is not written over.")
                           .arg(path, why, read)
                     : QStringLiteral("%1: %2; %3. The damaged file is kept as %4.").arg(path, why, read, aside);
    return StoreLoad::Damaged;
}

// Nulls and other kinds are left out, as the parser would stop at them. The counting loop and the
// writing loop must keep the same test, or the count would not match the records.
QByteArray AlertsStoreBytes(const ColumnWidths& widths, const std::vector<CBaseAlert*>& alerts)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    RecordWriter head;
    // The widths are always written, so kStoreVersion must not fall below kWidthsSinceVersion.
    head.U32(kStoreVersion).U32(0);
    for (uint32_t w : widths)
        head.U32(w);
    uint32_t count = 0;
    for (const CBaseAlert* a : alerts)
        if (a && (a->Kind() == kPriceAlert || a->Kind() == kTimeAlert))
            ++count;
    head.U32(count);
    file.write(head.ToByteArray());
    for (const CBaseAlert* a : alerts) {
        if (!a || (a->Kind() != kPriceAlert && a->Kind() != kTimeAlert))
            continue;
        const uint32_t kind = a->Kind();
        WriteExact(file, &kind, sizeof kind);
        a->Write(file);
    }
    return file.data();
}

// The keepFile flag of a load is not seen here, so the caller has to heed it before saving to the
// same path.
bool SaveAlertsStore(const QString& path, const ColumnWidths& widths, const std::vector<CBaseAlert*>& alerts,
                     QString* error)
{
    // The mail blocks inside name servers and recipients: the user's own.
    return WriteFileAtomically(path, AlertsStoreBytes(widths, alerts), error,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace kh::alerts
