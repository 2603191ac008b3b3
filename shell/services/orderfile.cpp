/*
 * Writes trade orders as one-line text files into a folder, each named after the current UTC
 * second. COrderFileWriter checks an order, forms its line and finds a free name, which can mean
 * sleeping into the next second. PlaceOrder does this on the calling thread and shows a message
 * box on failure. COrderQueue refuses bad orders at once but leaves the writing to a single
 * worker, which takes the jobs in the order they came. The queue's state is shared under m_lock,
 * with m_wake signalling new work and m_done a finished job.
 */
#include "shell/services/orderfile.h"

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

namespace kh {

namespace {

// The position in each table is the numeric code in the order record, so entries must not be
// reordered: action 1 is SELL, type 3 is STOPLIMIT.
const char* const kActions[] = {"BUY", "SELL", "SELLSHORT", "CLOSESHORT", "CLOSEALL"};
const char* const kTypes[] = {"MARKET", "LIMIT", "STOP", "STOPLIMIT"};
const char* const kValidities[] = {"DAY", "GTC"};

// A code outside its table leaves the value empty.
template <size_t N>
const char* Word(const char* const (&table)[N], uint32_t code)
{
    // In an order line only the validity can fall outside, since Refusal has already turned away
    // unknown actions and types.
    return code < N ? table[code] : "";
}

// Bytes that would end the line, start another parameter or value, or be read as an escape.
bool NeedsEscape(uint8_t c)
{
    switch (c) {
    case '%': case '&': case '=': case '?': case '#': case '+': case ';':
        return true;
    default:
        return c < 0x20 || c == 0x7F;
    }
}

void AppendValue(QByteArray& line, const QString& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Works on the encoded bytes, not on QString characters: A&B becomes A%26B, while spaces and
    // bytes from 0x80 up go through unchanged.
    for (char ch : cp::FromQString(cp::Ansi, value)) {
        const auto c = uint8_t(ch);
        if (NeedsEscape(c)) {
            line += '%';
            line += kHex[c >> 4];
            line += kHex[c & 15];
        } else {
            line += char(c);
        }
    }
}

// "%1.4f", whatever the locale.
void AppendFixed4(QByteArray& line, float value)
{
    char buf[64];
    // to_chars writes no terminator, hence the explicit length below. The largest float takes 39
    // digits plus sign, point and four decimals, so 64 bytes are enough for a finite value.
    const auto r = std::to_chars(buf, buf + sizeof buf, double(value), std::chars_format::fixed, 4);
    line.append(buf, r.ptr - buf);
}

// Fills in whichever of the two functions the caller left empty, so the code below can call both
// without a test.
OrderClock WithDefaults(OrderClock c)
{
    if (!c.nowUtc)
        c.nowUtc = [] { return QDateTime::currentDateTimeUtc(); };
    if (!c.sleep)
        c.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return c;
}

// How many seconds a writer tries before it gives up on names that keep existing.
constexpr int kNameAttempts = 5;

} // namespace

COrderFileWriter::COrderFileWriter(OrderSettings settings, OrderClock clock)
    : m_settings(std::move(settings)), m_clock(WithDefaults(std::move(clock)))
{
}

QString COrderFileWriter::Refusal(const OrderRecord& order)
{
    // Truncation toward zero; values the 32-bit "%d" cannot carry are no order.
    const float amount = order.amount;
    // 2147483648 is the first value past int32_t. The largest float below it is 2147483520, which
    // still fits. NaN and infinity are caught first, since NaN would pass both comparisons.
    if (!std::isfinite(amount) || amount >= 2147483648.0f)
        return QStringLiteral("the amount %1 is no whole number of lots").arg(double(amount));
    if (amount < 0)
        return QStringLiteral("the amount %1 is negative").arg(double(amount));
    if (order.action >= std::size(kActions))
        return QStringLiteral("it has no action");
    if (order.type >= std::size(kTypes))
        return QStringLiteral("it has no order type");
    if (!std::isfinite(order.price) || !std::isfinite(order.stopPrice))
        return QStringLiteral("its price is no number");
    // The terminal would get '?' in their place: another portfolio or security.
    if (!cp::Represents(cp::Ansi, FieldText(order.portfolio)))
        return QStringLiteral("the portfolio \"%1\" has characters the order file cannot hold").arg(FieldText(order.portfolio));
    if (!cp::Represents(cp::Ansi, FieldText(order.security)))
        return QStringLiteral("the security \"%1\" has characters the order file cannot hold").arg(FieldText(order.security));
    return {};
}

bool COrderFileWriter::OrderLine(const OrderRecord& order, QByteArray* line)
{
    // On a refusal the caller's line is left untouched. The check also keeps the amount in the
    // range where the cast below is defined.
    if (!Refusal(order).isEmpty())
        return false;
    // Drops the fraction: 2.7 lots become 2.
    const auto lots = int32_t(order.amount);

    QByteArray out = "place_order?portfolio=";
    AppendValue(out, FieldText(order.portfolio));
    out += "&security=";
    AppendValue(out, FieldText(order.security));
    out += "&action=";
    out += Word(kActions, order.action);
    out += "&type=";
    out += Word(kTypes, order.type);
    out += "&validity=";
    out += Word(kValidities, order.validity);
    out += "&price=";
    AppendFixed4(out, order.price);
    out += "&stop_price=";
    AppendFixed4(out, order.stopPrice);
    out += "&amount=";
    out += QByteArray::number(lots);
    *line = std::move(out);
    return true;
}

// Zero-padded fields give names of equal length that sort by time; 9:05:07 becomes 090507. Two
// orders in the same second get the same name, which Write has to resolve.
QString COrderFileWriter::FileName(const QDateTime& utc)
{
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QString::asprintf("%04d%02d%02d_%02d%02d%02d.NEW", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

COrderFileWriter::Result COrderFileWriter::Write(const OrderRecord& order, QString* path, QString* error) const
{
    // Leaves path and error alone: with trading off, not writing is no failure.
    if (m_settings.enableTrade == 0 || m_settings.tradeCompany != 1)
        return Result::Disabled;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return Result::Failed;
    };
    QByteArray line;
    if (!OrderLine(order, &line))
        return fail(Refusal(order));
    QString folder = m_settings.tradeFolder;
    // Drops trailing slashes, since one is added before the file name. A folder that is just "/"
    // is kept.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (folder.isEmpty())
        return fail(QStringLiteral("no trade folder"));

    QDateTime now = m_clock.nowUtc().toUTC();
    QString why;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString file = folder + u'/' + FileName(now);
        switch (WriteNewFileAtomically(file, line, &why)) {
        case NewFileResult::Written:
            if (path)
                *path = file;
            return Result::Written;
        case NewFileResult::Failed:
            return fail(why);
        case NewFileResult::Exists:
            break;
        }
        // The name of this second is taken: the next second gives a new one.
        const qint64 second = now.toSecsSinceEpoch();
        // Sleeps for the rest of the second: at 250 ms past, that is 750 ms. The clock is read
        // again because a sleep can end early, and the limit of three keeps a clock that stands
        // still from holding the loop forever.
        for (int waits = 0; waits < 3 && now.toSecsSinceEpoch() == second; ++waits) {
            m_clock.sleep(1000 - now.time().msec());
            now = m_clock.nowUtc().toUTC();
        }
    }
    return fail(why);
}

namespace {

void Tell(void* boxOwner, const QString& text)
{
    // A firing may be inside a feed message or on a worker: posted, one box per text.
    PostMessageBox(nullptr, boxOwner, text, text, QStringLiteral("Trade Order Error"), MB_OK | MB_ICONERROR);
}

// True means the order was refused and the user has been told, so the caller just stops.
bool TellRefusal(const OrderRecord& order, void* boxOwner)
{
    const QString refused = COrderFileWriter::Refusal(order);
    if (refused.isEmpty())
        return false;
    qWarning("trade order refused: %s", qPrintable(refused));
    Tell(boxOwner, QStringLiteral("The trade order was not written: %1.").arg(refused));
    return true;
}

// The same test as at the top of COrderFileWriter::Write; the two must agree. Tested before the
// refusal so that orders raise no boxes while trading is off.
bool Enabled(const OrderSettings& settings) { return settings.enableTrade != 0 && settings.tradeCompany == 1; }

} // namespace

// Writes on the calling thread and can block it for seconds when file names are taken. COrderQueue
// exists to move that wait to its worker.
void PlaceOrder(const OrderSettings& settings, const OrderRecord& order, void* boxOwner, const OrderClock& clock)
{
    if (!Enabled(settings) || TellRefusal(order, boxOwner))
        return;
    QString error;
    // Each order is told: it is an action that did not happen.
    CCallerTellsSaveFailure tells;
    if (COrderFileWriter(settings, clock).Write(order, nullptr, &error) != COrderFileWriter::Result::Failed)
        return;
    qWarning("trade order not written: %s", qPrintable(error));
    Tell(boxOwner, QStringLiteral("Cannot write trade file\n") + error);
}

// ---------------------------------------------------------------- the queue

COrderQueue::COrderQueue(OrderClock clock) : m_clock(WithDefaults(std::move(clock))) {}

// Orders still waiting are not dropped: Run leaves only when the list is empty, so the join can
// last until all of them have been tried.
COrderQueue::~COrderQueue()
{
    {
        std::lock_guard g(m_lock);
        m_stop = true;
        // The frame that owned the boxes is going.
        for (sJob& job : m_jobs)
            job.boxOwner = nullptr;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// Refusals are told here on the caller's thread. The job holds copies of settings and order, so
// later changes by the caller do not affect an order already placed.
void COrderQueue::Place(const OrderSettings& settings, const OrderRecord& order, void* boxOwner)
{
    if (!Enabled(settings) || TellRefusal(order, boxOwner))
        return;
    {
        std::lock_guard g(m_lock);
        m_jobs.push_back({settings, order, boxOwner});
        // The worker starts with the first order. Doing this under the lock keeps two callers from
        // both starting one.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
}

// Blocks until every order placed so far has been tried, and returns at once if there is none.
// m_writing is needed because a job leaves the list before its file is written.
void COrderQueue::Flush()
{
    std::unique_lock g(m_lock);
    m_done.wait(g, [this]() KH_REQUIRES(m_lock) { return m_jobs.empty() && !m_writing; });
}

void COrderQueue::Run()
{
    std::unique_lock g(m_lock);
    for (;;) {
        m_wake.wait(g, [this]() KH_REQUIRES(m_lock) { return m_stop || !m_jobs.empty(); });
        // Reached with an empty list only when m_stop is set, so stopping never skips a job.
        if (m_jobs.empty())
            return;
        const sJob job = m_jobs.front();
        m_jobs.pop_front();
        m_writing = true;
        // Unlocked while writing, so that Place does not have to wait through a sleep for a free
        // file name.
        g.unlock();
        PlaceOrder(job.settings, job.order, job.boxOwner, m_clock);
        g.lock();
        m_writing = false;
        m_done.notify_all();
    }
}

} // namespace kh
