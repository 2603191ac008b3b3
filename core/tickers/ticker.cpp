#include "core/tickers/ticker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include <time.h>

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

int64_t SteadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The wall clock as the last tick of the system left them: a few milliseconds behind, but read at
// a tenth of the cost, which tells on every price; the receipt time is a stamp of milliseconds.
FILETIME FileTimeNowCoarse()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return FileTimeFromUnixMs(int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000);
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
        pool->OnTickerGone(m_name, GetId());
}

void CTicker::SetId(uint32_t id)
{
    const uint32_t old = m_id.exchange(id, std::memory_order_relaxed);
    if (old != id)
        if (CTickersPoolPtr pool = m_setup.pool.lock())
            pool->OnTickerId(*this, old, id);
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
    // The other texts keep the decimals they were made with.
    FormatTextsLocked();
    m_decimals.store(decimals, std::memory_order_relaxed);
    m_textDecimals = TextDecimals(decimals);
    m_staleTexts |= kTextLast | kTextOpen | kTextHigh | kTextLow;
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
    std::unique_lock g(m_queueLock);
    // Only a drain of another thread can fall behind this one; its own drains never wait.
    m_room.wait(g, [this]() KH_REQUIRES(m_queueLock) {
        return m_queue.size() < kMostQueuedPackets || m_drainDepth == 0 || m_drainer == std::this_thread::get_id();
    });
    m_queue.push_back(std::move(packet));
    m_queuePeak = std::max(m_queuePeak, m_queue.size());
}

std::unique_ptr<sTickerPacket> CTicker::PopPacket()
{
    std::lock_guard g(m_queueLock);
    m_room.notify_all();
    if (m_queue.empty()) {
        // The drain ends at the moment the queue is found empty, so a packet pushed by another
        // thread after this is drained by that thread.
        if (m_drainDepth > 0 && --m_drainDepth == 0)
            m_drainer = {};
        return nullptr;
    }
    std::unique_ptr<sTickerPacket> packet = std::move(m_queue.front());
    m_queue.pop_front();
    return packet;
}

void CTicker::DrainPackets()
{
    {
        std::lock_guard g(m_queueLock);
        if (m_drainDepth > 0 && m_drainer != std::this_thread::get_id())
            return;
        m_drainer = std::this_thread::get_id();
        ++m_drainDepth;
    }
    DrainQueue();
}

void CTicker::DrainQueue()
{
    try {
        while (std::unique_ptr<sTickerPacket> packet = PopPacket())
            ApplyPacket(packet->kind, packet->data);
    } catch (...) {
        // A failed packet must not leave the queue marked as being drained for ever.
        std::lock_guard g(m_queueLock);
        if (--m_drainDepth == 0)
            m_drainer = {};
        m_room.notify_all();
        throw;
    }
}

bool CTicker::ApplyIfFree(uint32_t kind, std::span<const uint8_t> data)
{
    {
        std::lock_guard g(m_queueLock);
        if (!m_queue.empty() || (m_drainDepth > 0 && m_drainer != std::this_thread::get_id()))
            return false;
        m_drainer = std::this_thread::get_id();
        ++m_drainDepth;
    }
    // As DrainPackets would have it had the packet been queued: this one first, then the rest.
    try {
        ApplyPacket(kind, data);
    } catch (...) {
        std::lock_guard g(m_queueLock);
        if (--m_drainDepth == 0)
            m_drainer = {};
        m_room.notify_all();
        throw;
    }
    DrainQueue();
    return true;
}

size_t CTicker::QueuePeak() const
{
    std::lock_guard g(m_queueLock);
    return m_queuePeak;
}

void CTicker::ApplyPacket(uint32_t kind, std::span<const uint8_t> data)
{
    switch (kind) {
    case tickerpacket::kSnapshot: ApplySnapshot(data); break;
    case tickerpacket::kQuote: ApplyPrice(data, false); break;
    case tickerpacket::kTrade: ApplyPrice(data, true); break;
    case tickerpacket::kBidSide: ApplySide(data, false); break;
    case tickerpacket::kAskSide: ApplySide(data, true); break;
    default: break;  // freed unapplied
    }
}

void CTicker::SetMinuteValues(const uint8_t* values1440)
{
    for (int i = 0; i < kMinutes; ++i)
        std::atomic_ref(m_minuteValues[size_t(i)]).store(double(LoadF32(values1440 + 4 * i)), std::memory_order_relaxed);
}

// ---------------------------------------------------------------- applying

void CTicker::ApplySnapshot(std::span<const uint8_t> data)
{
    if (data.size() < sizeof(sSymbolInfoHead))
        return;
    sSymbolInfoHead h;
    std::memcpy(&h, data.data(), sizeof h);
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
        std::memcpy(m_sessionBlock.data(), data.data() + offsetof(sSymbolRecord, startHour), m_sessionBlock.size());
        m_extra1Text = PriceTextLocked(h.extras.highest);
        m_extra2Text = PriceTextLocked(h.extras.lowest);
        m_open = open;
        m_high = high;
        m_low = low;
        m_staleTexts |= kTextOpen | kTextHigh | kTextLow;
    }
    SetLast(last);
    {
        std::unique_lock g(m_fieldsLock);
        m_volume = h.day.count;
        m_lastSize = TruncatedOrZero(std::bit_cast<float>(h.day.word2));
        m_staleTexts |= kTextVolume | kTextLastSize;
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

void CTicker::ApplyPrice(std::span<const uint8_t> data, bool trade)
{
    if (data.size() < 20)
        return;
    const uint8_t* d = data.data();
    const float first = LoadF32(d + 4);
    const uint32_t second = LoadU32(d + 8);
    const FILETIME time = LoadU64(d + 12);
    // A quote's price is the mid, the sum taken in single precision.
    const double price = trade ? double(first) : double(first + std::bit_cast<float>(second)) * 0.5;
    bool highChanged = false, lowChanged = false;
    {
        std::unique_lock g(m_fieldsLock);
        const int32_t day = DayNumberLocked(time);
        if (day != m_dayNumber) {
            m_dayNumber = day;
            m_open = m_high = m_low = price;
            m_staleTexts |= kTextOpen | kTextHigh | kTextLow;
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
            m_staleTexts |= kTextBid | kTextAsk;
        }
        m_staleTexts |= kTextTime | kTextLast | kTextVolume | kTextLastSize | kTextChange;
        if (highChanged)
            m_staleTexts |= kTextHigh;
        if (lowChanged)
            m_staleTexts |= kTextLow;
        m_receiveTime = FileTimeNowCoarse();
    }
    m_highlight.store(1, std::memory_order_relaxed);
    ArmHighlight();
    // The fields of a price go out as one event: its proxy relays them one by one, in the
    // order last, bid, ask, high, low, at the cost of one walk here instead of five.
    uint32_t fields = ev::evTickerLast | ev::evTickerBid | ev::evTickerAsk;
    if (highChanged)
        fields |= ev::evTickerHigh;
    if (lowChanged)
        fields |= ev::evTickerLow;
    RaiseFields(fields);
    Notify(0, ev::evFeedQuote, uintptr_t(d), kFeedQuoteSize);
}

void CTicker::ApplySide(std::span<const uint8_t> data, bool ask)
{
    if (data.size() < 20)
        return;
    const uint8_t* d = data.data();
    const double price = LoadF32(d + 4);
    const uint32_t size = LoadU32(d + 12);
    const int32_t lastSize = int32_t(LoadU32(d + 16));
    {
        std::unique_lock g(m_fieldsLock);
        if (ask) {
            m_ask = price;
            m_askSize.store(size, std::memory_order_relaxed);
            m_staleTexts |= kTextAsk;
        } else {
            m_bid = price;
            m_bidSize.store(size, std::memory_order_relaxed);
            m_staleTexts |= kTextBid;
        }
        if (lastSize != 0) {
            m_lastSize = lastSize;
            m_staleTexts |= kTextLastSize;
        }
    }
    RaiseFields(ask ? ev::evTickerAsk : ev::evTickerBid);
}

namespace {
thread_local std::vector<CTickerPtr>* t_heldFields = nullptr;
} // namespace

void CTicker::HoldFieldEvents(std::vector<CTickerPtr>* held)
{
    t_heldFields = held;
}

void CTicker::RaiseFields(uint32_t fields)
{
    if (std::vector<CTickerPtr>* held = t_heldFields) {
        if (m_heldFields.fetch_or(fields, std::memory_order_relaxed) != 0)
            return;
        if (CKVObjectPtr self = weak_from_this().lock()) {
            held->push_back(std::static_pointer_cast<CTicker>(std::move(self)));
            return;
        }
        m_heldFields.store(0, std::memory_order_relaxed);  // not shared-owned: nobody releases it
    }
    Notify(fields, 0);
}

void CTicker::ReleaseFieldEvents()
{
    if (const uint32_t fields = m_heldFields.exchange(0, std::memory_order_relaxed))
        Notify(fields, 0);
}

void CTicker::SetLast(double x)
{
    std::unique_lock g(m_fieldsLock);
    m_last = x;
    ComputeChangeLocked();
    m_staleTexts |= kTextLast | kTextChange;
}

void CTicker::SetPrevClose(double x)
{
    {
        std::unique_lock g(m_fieldsLock);
        m_prevClose = x;
        ComputeChangeLocked();
        // The text follows the change it shows (a snapshot sets the last before the close).
        m_staleTexts |= kTextChange;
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

void CTicker::FormatTextsLocked() const
{
    const uint32_t stale = std::exchange(m_staleTexts, 0u);
    if (!stale)
        return;
    if (stale & kTextLast)
        m_lastText = PriceTextLocked(m_last);
    if (stale & kTextOpen)
        m_openText = PriceTextLocked(m_open);
    if (stale & kTextHigh)
        m_highText = PriceTextLocked(m_high);
    if (stale & kTextLow)
        m_lowText = PriceTextLocked(m_low);
    if (stale & kTextBid)
        m_bidText = PriceTextLocked(m_bid);
    if (stale & kTextAsk)
        m_askText = PriceTextLocked(m_ask);
    if (stale & kTextChange) {
        m_changeText = PriceTextLocked(m_change);
        if (m_change > 0)
            m_changeText.prepend(u'+');
    }
    if (stale & kTextVolume)
        m_volumeText = WholeText(int64_t(m_volume));
    if (stale & kTextLastSize)
        m_lastSizeText = WholeText(m_lastSize);
    if (stale & kTextTime) {
        const SYSTEMTIME local =
            FileTimeToSystemTime(m_setup.zone.UtcToLocal(m_lastTime.load(std::memory_order_relaxed)));
        m_timeText = QString::asprintf("%02d:%02d:%02d", local.wHour, local.wMinute, local.wSecond);
    }
}

QString CTicker::Text(QString CTicker::*field, uint32_t bit) const
{
    {
        std::shared_lock g(m_fieldsLock);
        if (!(m_staleTexts & bit))
            return this->*field;
    }
    std::unique_lock g(m_fieldsLock);
    FormatTextsLocked();
    return this->*field;
}

QString CTicker::PriceTextLocked(double value) const
{
    return QString::number(value, 'f', m_textDecimals);
}

// ---------------------------------------------------------------- highlight

void CTicker::ArmHighlight()
{
    if (!m_timer)
        return;  // no symbol record yet
    // The end moves on; a running timer finds it when it fires and waits the rest. Read from the
    // fine clock: a coarse one lags by a tick or, on a busy virtual machine whose ticks come late,
    // by more, and the highlight then ended early.
    const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(m_setup.highlightDelay).count();
    m_highlightEnd.store(SteadyNanos() + delay, std::memory_order_release);
    if (!m_timerRunning.exchange(true, std::memory_order_acq_rel))
        StartTimer(m_setup.highlightDelay);
}

void CTicker::StartTimer(std::chrono::milliseconds interval)
{
    QTimer* timer = m_timer.get();
    if (timer->thread() == QThread::currentThread())
        timer->start(interval);
    else
        QMetaObject::invokeMethod(timer, [timer, interval] { timer->start(interval); }, Qt::QueuedConnection);
}

void CTicker::OnHighlightTimer()
{
    // Never early: the highlight lasts its whole delay after the latest price.
    auto left = [this] { return m_highlightEnd.load(std::memory_order_acquire) - SteadyNanos(); };
    if (const int64_t ns = left(); ns > 0) {
        StartTimer(std::chrono::milliseconds((ns + 999'999) / 1'000'000));
        return;
    }
    m_timerRunning.store(false, std::memory_order_release);
    // A price that came from another thread while the flag was still set found the timer
    // running: it is started again for it.
    if (const int64_t ns = left(); ns > 0) {
        if (!m_timerRunning.exchange(true, std::memory_order_acq_rel))
            StartTimer(std::chrono::milliseconds((ns + 999'999) / 1'000'000));
        return;
    }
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
KH_TICKER_READER(QString, GetHighExText, m_extra1Text)
KH_TICKER_READER(QString, GetLowExText, m_extra2Text)

#undef KH_TICKER_READER

#define KH_TICKER_TEXT(Name, field, bit) \
    QString CTicker::Name() const { return Text(&CTicker::field, bit); }

KH_TICKER_TEXT(GetLastText, m_lastText, kTextLast)
KH_TICKER_TEXT(GetOpenText, m_openText, kTextOpen)
KH_TICKER_TEXT(GetHighText, m_highText, kTextHigh)
KH_TICKER_TEXT(GetLowText, m_lowText, kTextLow)
KH_TICKER_TEXT(GetBidText, m_bidText, kTextBid)
KH_TICKER_TEXT(GetAskText, m_askText, kTextAsk)
KH_TICKER_TEXT(GetChangeText, m_changeText, kTextChange)
KH_TICKER_TEXT(GetVolumeText, m_volumeText, kTextVolume)
KH_TICKER_TEXT(GetLastSizeText, m_lastSizeText, kTextLastSize)
KH_TICKER_TEXT(GetTimeText, m_timeText, kTextTime)

#undef KH_TICKER_TEXT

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
