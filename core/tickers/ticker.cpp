#include "core/tickers/ticker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "core/symbols/symbolrecord.h"
#include "core/tickers/tickerspool.h"
#include "platform/codepage.h"

namespace kh {

namespace {

constexpr FILETIME kFileTimePerMinute = 60 * kFileTimePerSecond;
constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Texts of out-of-range decimals stay readable: a double has no more places to show.
constexpr int kMaxTextDecimals = 15;
// The wire gives p2 = 72 with the quote a ticker raises again; nobody reads it.
constexpr uintptr_t kFeedQuoteSize = 72;

uint32_t LoadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

float LoadF32(const uint8_t* p)
{
    return std::bit_cast<float>(LoadU32(p));
}

FILETIME LoadU64(const uint8_t* p)
{
    FILETIME v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int TextDecimals(int32_t decimals)
{
    return std::clamp<int32_t>(decimals, 0, kMaxTextDecimals);
}

// A wire value as a whole number, truncated toward zero; 0 when it has none.
int64_t TruncatedOrZero(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
        return 0;
    return int64_t(x);
}

QString WholeText(int64_t v)
{
    return QString::number(qint64(v));
}

} // namespace

void CTicker::TimerDeleter::operator()(QTimer* timer) const
{
    // A timer is stopped and deleted on its own thread only.
    if (timer->thread() == QThread::currentThread())
        delete timer;
    else
        timer->deleteLater();
}

CTicker::CTicker(const QString& name, sTickerSetup setup) : m_name(name), m_setup(std::move(setup))
{
    SetDigits(0);
}

CTicker::~CTicker()
{
    m_timer.reset();
    if (CTickersPoolPtr pool = m_setup.pool.lock())
        pool->OnTickerGone(m_name);
}

void CTicker::SetId(uint32_t id)
{
    m_id.store(id, std::memory_order_relaxed);
    if (m_timer)
        return;
    m_timer.reset(new QTimer);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);  // not early: the highlight lasts its whole delay
    m_timer->setInterval(m_setup.highlightDelay);
    // The expiry runs on the timer's thread; a ticker that has gone ends nothing.
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [weak = weak_from_this()] {
        if (CKVObjectPtr self = weak.lock())
            static_cast<CTicker&>(*self).OnHighlightTimer();
    });
}

void CTicker::SetDigits(int32_t decimals)
{
    std::unique_lock g(m_fieldsLock);
    m_decimals.store(decimals, std::memory_order_relaxed);
    m_textDecimals = TextDecimals(decimals);
    m_lastText = PriceTextLocked(m_last);
    m_openText = PriceTextLocked(m_open);
    m_highText = PriceTextLocked(m_high);
    m_lowText = PriceTextLocked(m_low);
}

void CTicker::Resubscribe()
{
    if (CTickersPoolPtr pool = m_setup.pool.lock())
        pool->SubscribeSymbol(m_name);
    Notify(ev::evLoggedIn, 0);
}

void CTicker::OnNotify(CKVObjectPtr, uint32_t lo, uint32_t hi, uintptr_t p1, uintptr_t)
{
    if (lo == ev::evLoggedIn && hi == 0) {
        Resubscribe();
        return;
    }
    if (lo == 0 && hi == ev::evTickerQuery && p1) {
        auto* query = reinterpret_cast<sTickerQuery*>(p1);
        const bool match = query->id != 0 ? query->id == GetId() : query->name == m_name;
        if (match)
            query->found = 1;
    }
}

// ---------------------------------------------------------------- packets

void CTicker::PushPacket(std::unique_ptr<sTickerPacket> packet)
{
    std::lock_guard g(m_queueLock);
    m_queue.push_back(std::move(packet));
}

std::unique_ptr<sTickerPacket> CTicker::PopPacket()
{
    std::lock_guard g(m_queueLock);
    // Cleared at the moment the queue is found empty, so a packet pushed by another thread
    // after this is drained by that thread.
    m_draining = false;
    if (m_queue.empty())
        return nullptr;
    std::unique_ptr<sTickerPacket> packet = std::move(m_queue.front());
    m_queue.pop_front();
    m_draining = true;
    return packet;
}

void CTicker::DrainPackets()
{
    {
        std::lock_guard g(m_queueLock);
        if (m_draining)
            return;
        m_draining = true;
    }
    try {
        while (std::unique_ptr<sTickerPacket> packet = PopPacket())
            ApplyPacket(*packet);
    } catch (...) {
        // A failed packet must not leave the queue marked as being drained for ever.
        std::lock_guard g(m_queueLock);
        m_draining = false;
        throw;
    }
}

void CTicker::ApplyPacket(const sTickerPacket& packet)
{
    switch (packet.kind) {
    case tickerpacket::kSnapshot: ApplySnapshot(packet); break;
    case tickerpacket::kQuote: ApplyPrice(packet, false); break;
    case tickerpacket::kTrade: ApplyPrice(packet, true); break;
    case tickerpacket::kBidSide: ApplySide(packet, false); break;
    case tickerpacket::kAskSide: ApplySide(packet, true); break;
    default: break;  // freed unapplied
    }
}

void CTicker::SetMinuteValues(const uint8_t* values1440)
{
    for (int i = 0; i < kMinutes; ++i)
        std::atomic_ref(m_minuteValues[size_t(i)]).store(double(LoadF32(values1440 + 4 * i)), std::memory_order_relaxed);
}

// ---------------------------------------------------------------- applying

void CTicker::ApplySnapshot(const sTickerPacket& packet)
{
    if (packet.data.size() < sizeof(sSymbolInfoHead))
        return;
    sSymbolInfoHead h;
    std::memcpy(&h, packet.data.data(), sizeof h);
    const sSymbolRecord& r = h.record;

    const uint32_t kind = r.quoteKind;
    m_quoteKind.store(kind, std::memory_order_relaxed);
    // A session runs over midnight only when its start comes after its end, minutes counted;
    // one that starts where it ends covers the whole day from its start.
    const int32_t start = int32_t(r.startHour) * 60 + r.startMinute;
    const int32_t end = int32_t(r.endHour) * 60 + r.endMinute;
    if (start < end) {
        m_wrapOffset.store(0, std::memory_order_relaxed);
        m_sessionStart.store(start, std::memory_order_relaxed);
        m_sessionLength.store(end - start + 1, std::memory_order_relaxed);
    } else {
        m_sessionStart.store(0, std::memory_order_relaxed);
        m_sessionLength.store(kMinutes, std::memory_order_relaxed);
        m_wrapOffset.store(kMinutes - start, std::memory_order_relaxed);
    }

    const bool twoSided = kind <= 1;
    auto pair = [twoSided](float first, float second) { return twoSided ? (first + second) * 0.5f : first; };
    const double open = RoundPrice(pair(h.day.open1, h.day.open2));
    const double high = RoundPrice(pair(h.day.high1, h.day.high2));
    const double low = RoundPrice(pair(h.day.low1, h.day.low2));
    const double last = RoundPrice(pair(h.day.last1, h.day.last2));
    const double prevClose = RoundPrice(pair(h.reference1, h.reference2));
    {
        std::unique_lock g(m_fieldsLock);
        m_startHour = r.startHour;
        m_startMinute = r.startMinute;
        m_endHour = r.endHour;
        m_endMinute = r.endMinute;
        std::memcpy(m_sessionBlock.data(), packet.data.data() + offsetof(sSymbolRecord, startHour), m_sessionBlock.size());
        m_extra1Text = PriceTextLocked(h.extras.highest);
        m_extra2Text = PriceTextLocked(h.extras.lowest);
        m_open = open;
        m_openText = PriceTextLocked(open);
        m_high = high;
        m_highText = PriceTextLocked(high);
        m_low = low;
        m_lowText = PriceTextLocked(low);
    }
    SetLast(last);
    {
        std::unique_lock g(m_fieldsLock);
        m_volume = h.day.count;
        m_volumeText = WholeText(int64_t(m_volume));
        m_lastSize = TruncatedOrZero(std::bit_cast<float>(h.day.word2));
        m_lastSizeText = WholeText(m_lastSize);
        m_dayNumber = DayNumberLocked(h.day.dayStart);
    }
    SetPrevClose(prevClose);
    if (twoSided) {
        Notify(ev::evTickerBid, 0);
        Notify(ev::evTickerAsk, 0);
    }
    // Descriptions come in code page 1251, as everywhere else in the catalogue.
    SetDescription(FieldText(cp::CodePage::Cp1251, r.description));
    Notify(ev::evTickerDescription, 0);
    Notify(ev::evTickerLast, 0);
    Notify(ev::evTickerSnapshot, 0);
    Notify(ev::evTickerHigh, 0);
    Notify(ev::evTickerLow, 0);
}

void CTicker::ApplyPrice(const sTickerPacket& packet, bool trade)
{
    if (packet.data.size() < 20)
        return;
    const uint8_t* d = packet.data.data();
    const float first = LoadF32(d + 4);
    const uint32_t second = LoadU32(d + 8);
    const FILETIME time = LoadU64(d + 12);
    // A quote's price is the mid, the sum taken in single precision.
    const double price = trade ? double(first) : double(first + std::bit_cast<float>(second)) * 0.5;
    // The time text's zone is applied before the lock is taken.
    const SYSTEMTIME local = FileTimeToSystemTime(m_setup.zone.UtcToLocal(time));
    bool highChanged = false, lowChanged = false;
    {
        std::unique_lock g(m_fieldsLock);
        const int32_t day = DayNumberLocked(time);
        if (day != m_dayNumber) {
            m_dayNumber = day;
            m_open = m_high = m_low = price;
            m_openText = m_highText = m_lowText = PriceTextLocked(price);
            m_volume = 0;
            m_prevClose = m_last;
        }
        m_tickDirection.store(price > m_last ? 1 : price < m_last ? 2 : 0, std::memory_order_relaxed);
        m_last = price;
        ComputeChangeLocked();
        // A quote counts as one tick; a trade adds its volume without the side flag.
        m_volume += trade ? (second & 0x7FFFFFFFu) : 1;
        m_lastSize = 0;
        m_lastTime.store(time, std::memory_order_relaxed);
        if (m_last > m_high) {
            m_high = m_last;
            highChanged = true;
        }
        if (m_last < m_low) {
            m_low = m_last;
            lowChanged = true;
        }
        if (!trade) {
            m_bid = first;
            m_bidSize.store(0, std::memory_order_relaxed);
            m_ask = std::bit_cast<float>(second);
            m_askSize.store(0, std::memory_order_relaxed);
            m_bidText = PriceTextLocked(m_bid);
            m_askText = PriceTextLocked(m_ask);
        }
        m_timeText = QString::asprintf("%02d:%02d:%02d", local.wHour, local.wMinute, local.wSecond);
        m_lastText = PriceTextLocked(m_last);
        m_volumeText = WholeText(int64_t(m_volume));
        m_lastSizeText = WholeText(m_lastSize);
        if (highChanged)
            m_highText = PriceTextLocked(m_high);
        if (lowChanged)
            m_lowText = PriceTextLocked(m_low);
        RefreshChangeTextLocked();
        m_receiveTime = FileTimeNow();
    }
    m_highlight.store(1, std::memory_order_relaxed);
    ArmHighlight();
    Notify(ev::evTickerLast, 0);
    Notify(ev::evTickerBid, 0);
    Notify(ev::evTickerAsk, 0);
    if (highChanged)
        Notify(ev::evTickerHigh, 0);
    if (lowChanged)
        Notify(ev::evTickerLow, 0);
    Notify(0, ev::evFeedQuote, uintptr_t(d), kFeedQuoteSize);
}

void CTicker::ApplySide(const sTickerPacket& packet, bool ask)
{
    if (packet.data.size() < 20)
        return;
    const uint8_t* d = packet.data.data();
    const double price = LoadF32(d + 4);
    const uint32_t size = LoadU32(d + 12);
    const int32_t lastSize = int32_t(LoadU32(d + 16));
    {
        std::unique_lock g(m_fieldsLock);
        if (ask) {
            m_ask = price;
            m_askSize.store(size, std::memory_order_relaxed);
            m_askText = PriceTextLocked(price);
        } else {
            m_bid = price;
            m_bidSize.store(size, std::memory_order_relaxed);
            m_bidText = PriceTextLocked(price);
        }
        if (lastSize != 0) {
            m_lastSize = lastSize;
            m_lastSizeText = WholeText(m_lastSize);
        }
    }
    Notify(ask ? ev::evTickerAsk : ev::evTickerBid, 0);
}

void CTicker::SetLast(double x)
{
    std::unique_lock g(m_fieldsLock);
    m_last = x;
    ComputeChangeLocked();
    m_lastText = PriceTextLocked(x);
    RefreshChangeTextLocked();
}

void CTicker::SetPrevClose(double x)
{
    {
        std::unique_lock g(m_fieldsLock);
        m_prevClose = x;
        ComputeChangeLocked();
        // The text follows the change it shows (a snapshot sets the last before the close).
        RefreshChangeTextLocked();
    }
    Notify(ev::evTickerPrevClose, 0);
}

void CTicker::SetDescription(const QString& text)
{
    std::unique_lock g(m_fieldsLock);
    m_description = text.left(1023);
}

void CTicker::ComputeChangeLocked()
{
    m_change = m_last - m_prevClose;
    m_changePercent = m_prevClose != 0 ? m_change / m_prevClose * 100 : 0;
}

void CTicker::RefreshChangeTextLocked()
{
    m_changeText = PriceTextLocked(m_change);
    if (m_change > 0)
        m_changeText.prepend(u'+');
}

QString CTicker::PriceTextLocked(double value) const
{
    return QString::number(value, 'f', m_textDecimals);
}

// ---------------------------------------------------------------- highlight

void CTicker::ArmHighlight()
{
    QTimer* timer = m_timer.get();
    if (!timer)
        return;  // no symbol record yet
    // Started again, a pending expiry is replaced.
    if (timer->thread() == QThread::currentThread())
        timer->start();
    else
        QMetaObject::invokeMethod(timer, [timer] { timer->start(); }, Qt::QueuedConnection);
}

void CTicker::OnHighlightTimer()
{
    m_highlight.store(0, std::memory_order_relaxed);
    const uint32_t id = GetId();
    Notify(0, ev::evTickerHighlightEnd, uintptr_t(&id), sizeof id);
}

// ---------------------------------------------------------------- arithmetic

double CTicker::RoundPrice(float x) const
{
    const int32_t d = m_decimals.load(std::memory_order_relaxed);
    if (d < 0 || d > 9)
        return 0;
    const double scale = kPow10[d];
    return double(TruncatedOrZero(double(x) * scale + 0.05)) / scale;
}

int32_t CTicker::GetDayNumber(FILETIME t) const
{
    std::shared_lock g(m_fieldsLock);
    return DayNumberLocked(t);
}

int32_t CTicker::DayNumberLocked(FILETIME t) const
{
    const int32_t day = int32_t(t / kFileTimePerSecond / 86'400);
    const bool wraps = TimeKey(m_startHour, m_startMinute) > TimeKey(m_endHour, m_endMinute);
    if (!wraps)
        return day;
    const FILETIME minute = t % kFileTimePerDay / kFileTimePerMinute;
    return TimeKey(unsigned(minute / 60), unsigned(minute % 60)) < TimeKey(m_startHour, m_startMinute) ? day - 1 : day;
}

int32_t CTicker::GetSessionMinute() const
{
    const int32_t m = int32_t(GetLastTime() % kFileTimePerDay / kFileTimePerMinute);
    const int32_t offset = GetWrapOffset();
    int32_t minute;
    if (offset == 0)
        minute = m + 1 - GetSessionStart();
    else
        minute = m < kMinutes - offset ? m + offset : m + offset - kMinutes;
    return minute > kMinutes ? 0 : minute;
}

double CTicker::GetMinuteValue(int32_t i) const
{
    const int32_t offset = GetWrapOffset();
    int64_t j;
    if (offset != 0)
        j = int64_t(i) - offset + (i < offset ? kMinutes : 0);
    else
        j = int64_t(i) + GetSessionStart();
    if (j < 0 || j >= kMinutes)
        return 0;
    return std::atomic_ref(const_cast<double&>(m_minuteValues[size_t(j)])).load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------- readers

#define KH_TICKER_READER(Type, Name, field)          \
    Type CTicker::Name() const                       \
    {                                                \
        std::shared_lock g(m_fieldsLock);            \
        return field;                                \
    }

KH_TICKER_READER(QString, GetDescriptionText, m_description)
KH_TICKER_READER(double, GetLast, m_last)
KH_TICKER_READER(double, GetOpen, m_open)
KH_TICKER_READER(double, GetHigh, m_high)
KH_TICKER_READER(double, GetLow, m_low)
KH_TICKER_READER(double, GetBid, m_bid)
KH_TICKER_READER(double, GetAsk, m_ask)
KH_TICKER_READER(double, GetPrevClose, m_prevClose)
KH_TICKER_READER(double, GetChange, m_change)
KH_TICKER_READER(double, GetChangePercent, m_changePercent)
KH_TICKER_READER(uint64_t, GetVolume, m_volume)
KH_TICKER_READER(int64_t, GetLastSize, m_lastSize)
KH_TICKER_READER(FILETIME, GetReceiveTime, m_receiveTime)
KH_TICKER_READER(int32_t, GetDayNumberOfLastUpdate, m_dayNumber)
KH_TICKER_READER(QString, GetLastText, m_lastText)
KH_TICKER_READER(QString, GetOpenText, m_openText)
KH_TICKER_READER(QString, GetHighText, m_highText)
KH_TICKER_READER(QString, GetLowText, m_lowText)
KH_TICKER_READER(QString, GetBidText, m_bidText)
KH_TICKER_READER(QString, GetAskText, m_askText)
KH_TICKER_READER(QString, GetChangeText, m_changeText)
KH_TICKER_READER(QString, GetVolumeText, m_volumeText)
KH_TICKER_READER(QString, GetLastSizeText, m_lastSizeText)
KH_TICKER_READER(QString, GetTimeText, m_timeText)
KH_TICKER_READER(QString, GetHighExText, m_extra1Text)
KH_TICKER_READER(QString, GetLowExText, m_extra2Text)

#undef KH_TICKER_READER

QString CTicker::GetChangePercentText(int decimals) const
{
    double percent;
    {
        std::shared_lock g(m_fieldsLock);
        percent = m_changePercent;
    }
    QString text = QString::number(percent, 'f', TextDecimals(decimals));
    if (percent > 0)
        text.prepend(u'+');
    return text;
}

} // namespace kh
