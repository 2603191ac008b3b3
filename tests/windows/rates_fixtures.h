#pragma once
// The rates window in tests: the real core's tickers pool behind a host that records what the
// window asks of the main window, and page records written field by field for any version.

#include <cstring>
#include <string>
#include <vector>

#include <QBuffer>
#include <QString>

#include "core/tickers/tickerspool.h"
#include "platform/record.h"
#include "tests/core/ticker_fixtures.h"
#include "tests/support/core_host.h"
#include "tests/support/temp_env.h"
#include "windows/rates/ratesview.h"

namespace kh::test {

class RatesHost : public IRatesHost {
public:
    RatesHost(CTickersPoolPtr pool, QString folder) : m_pool(std::move(pool)), m_folder(std::move(folder)) {}
    CTickerProxyPtr GetTickerProxy(const QString& name) override
    {
        return name.isEmpty() ? nullptr : m_pool->SubscribeProxy(name, nullptr);
    }
    QString DataFolder() const override { return m_folder; }
    void* MessageBoxOwner() override { return nullptr; }
    void OpenChartDialog(const QString& name) override { calls.push_back("chart:" + name.toStdString()); }
    void SetTimeSalesSymbol(const QString& name) override { calls.push_back("ts:" + name.toStdString()); }
    void NewPriceAlert(const QString& name) override { calls.push_back("alert:" + name.toStdString()); }
    bool AskTicker(QString& ticker, QString& group, bool groupReadOnly, QWidget*) override
    {
        asked.push_back((ticker + u'|' + group + (groupReadOnly ? QStringLiteral("|ro") : QStringLiteral("|rw"))).toStdString());
        if (answers.empty())
            return false;
        std::tie(ticker, group) = answers.front();
        answers.erase(answers.begin());
        return true;
    }

    std::vector<std::string> calls;
    std::vector<std::string> asked;
    std::vector<std::pair<QString, QString>> answers;  // what "Choose Ticker" returns, in turn

private:
    CTickersPoolPtr m_pool;
    QString m_folder;
};

// One row of a record: the name's 64 bytes as given (NUL-padded when shorter) and a group id.
struct RecordRow {
    QByteArray name;
    uint32_t group = 0;
};

// A rates view record of `version`, the fields in file order; texts as UTF-16.
struct RecordFields {
    uint32_t digits = 2;
    std::vector<int32_t> order;  // empty: 0, 1, 2, ...
    QString face = QStringLiteral("Segoe UI");
    std::vector<uint32_t> colours{0xF00000, 0xF0, 0xC800, 0, 0xFFFFFF, 0xDCDCDC, 0xFFFFFF};
    std::vector<uint32_t> widths;  // empty: 80, 60, ... by column
    uint32_t groupCount = 1;
    std::vector<QByteArray> headers{};  // 256 bytes each when given; else "Group n"
    std::vector<RecordRow> rows;
    uint32_t caption = 1;
    uint32_t linkedColour = 0x00FF00;
    uint8_t coloredRows = 0;
};

inline QByteArray Utf16Field(const QString& text, int chars)
{
    QByteArray out(2 * chars, '\0');
    std::memcpy(out.data(), text.utf16(), size_t(std::min<qsizetype>(text.size(), chars)) * 2);
    return out;
}

inline QByteArray RecordBytes(uint32_t version, const RecordFields& s)
{
    RecordWriter w;
    const int n = version < 10 ? 22 : version < 29 ? 23 : version < 79 ? 24 : 25;
    w.U32(1).U32(s.digits);
    for (int c = 0; c < n; ++c)
        w.I32(100 + c);  // initial widths
    for (int c = 0; c < n; ++c)
        w.I32(s.order.empty() ? c : s.order[size_t(c)]);
    QByteArray font(92, '\0');
    const int32_t height = 16, weight = 400;
    std::memcpy(font.data(), &height, 4);
    std::memcpy(font.data() + 16, &weight, 4);
    font[27] = char(0x31);
    font.replace(28, 64, Utf16Field(s.face, 32));
    w.Bytes(font.constData(), 92);
    for (uint32_t c : s.colours)
        w.U32(c);
    const int widths = 22 + (version >= 10) + (version >= 29) + (version >= 79);
    for (int c = 0; c < widths; ++c)
        w.U32(s.widths.empty() ? uint32_t(c < 9 ? 60 : c == 22 ? 100 : c >= 23 ? 60 : 0) : s.widths[size_t(c)]);
    if (version >= 63) {
        w.U32(s.groupCount);
        for (uint32_t g = 0; g < std::max(s.groupCount, 1u); ++g) {
            const QByteArray h = g < s.headers.size() ? s.headers[g] : Utf16Field(QStringLiteral("Group %1").arg(g), 128);
            w.Bytes(h.constData(), size_t(h.size()));
        }
    }
    w.U32(uint32_t(s.rows.size()));
    for (const RecordRow& r : s.rows) {
        QByteArray name = r.name;
        name.resize(64, '\0');
        w.Bytes(name.constData(), 64);
        if (version >= 63)
            w.U32(r.group);
    }
    if (version >= 31)
        w.U32(s.caption);
    if (version >= 32)
        w.U32(s.linkedColour);
    if (version >= 92)
        w.U8(s.coloredRows);
    return w.ToByteArray();
}

inline QByteArray Name(const char* name) { return Utf16Field(QString::fromLatin1(name), 32); }

// A 44-byte placement of a normal window at (10, 20)-(410, 300).
inline QByteArray PlacementBytes()
{
    RecordWriter w;
    w.U32(44).U32(0).U32(1).I32(-1).I32(-1).I32(-1).I32(-1).I32(10).I32(20).I32(410).I32(300);
    return w.ToByteArray();
}

} // namespace kh::test
