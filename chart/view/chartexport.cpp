// The chart's exports: the picture of the chart, its bars and values as text in the data folder,
// and the values row of the workspace export.

#include <mutex>

#include <QImageWriter>
#include <QFileInfo>
#include <QBuffer>

#include "chart/model/chartservices.h"
#include "chart/model/kinds.h"
#include "chart/model/charthost.h"
#include "chart/model/chartobject.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartlook.h"
#include "chart/view/chartviewstate.h"
#include "chart/view/commandhandler.h"
#include "chart/view/commandview.h"
#include "chart/view/chartviewhost.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"

namespace kh {

namespace {

// Each field ends in a tab, so value columns can be appended straight after it. 5 March 2024, 9:07
// gives "05.03.2024", tab, "09:07", tab; seconds are dropped.
QString DateTimeColumns(const SYSTEMTIME& t)
{
    return QString::asprintf("%02d.%02d.%04d\t%02d:%02d\t", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
}

} // namespace

// An empty choice returns false and leaves `why` untouched, while a failed encoding or write can
// fill it.
bool CChartCommandHandler::SavePicture(const QString& chosen, QString* why)
{
    if (chosen.isEmpty())
        return false;
    QString path = chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    // Drawn as on screen, with "Created with Kavel" in place of the corner icons.
    QImage image;
    // The flag covers just this one paint. It has to be off again before the repaint is requested,
    // or the screen would be drawn in the picture's style.
    m_v.Look().pictureMode = true;
    m_v.PaintInto(image);
    m_v.Look().pictureMode = false;
    m_v.RequestPaint();
    // The picture is encoded in memory first, so an encoding error returns before the file at
    // `path` is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so the suffix names it: "eur.JPG" gives
    // "jpg".
    QImageWriter writer(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(image)) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(path, writer.errorString());
        return false;
    }
    return WriteFileAtomically(path, bytes, why);
}

// `why` is passed on to the file write alone; a refusal by the checks at the top returns false
// without a text.
bool CChartCommandHandler::SaveText(QString* why)
{
    CChartObject* only = m_v.GetOnlyMainSeries();
    const QString folder = m_v.Host().DataFolder();
    const QString name = only ? chartcmd::ExportFileName(only->GetName(), QStringLiteral(".TXT")) : QString();
    if (!only || folder.isEmpty() || name.isEmpty() || !only->IsIndicator())
        return false;
    auto* series = static_cast<CIndicator*>(only);

    // Lines are built as wide text and written in the ANSI code page, every byte of each.
    QByteArray out;
    QString header = QStringLiteral("Date\tTime\t");
    for (const auto& v : m_s.views)
        header += v->GetName() + QLatin1Char('\t');
    header += QStringLiteral("\r\n");
    out += QByteArray::fromStdString(cp::FromQString(cp::Ansi, header));

    std::vector<FILETIME> times;
    {
        // The times are copied under the lock, which is released before the slower formatting of
        // the lines.
        std::lock_guard lock(series->BufferLock());
        const std::span<const FILETIME> t = series->GetTimes();
        // The shorter of the two counts wins and a negative bar count becomes 0: 500 times with
        // 480 bars copies 480.
        times.assign(t.begin(), t.begin() + std::min<size_t>(t.size(), size_t(std::max(0, series->GetBarCount()))));
    }
    // The first bar has no line.
    for (size_t bar = 1; bar < times.size(); ++bar) {
        QString line = DateTimeColumns(FileTimeToSystemTime(m_v.LocalTime(times[bar])));
        for (const auto& v : m_s.views) {
            const CChartObject* o = v->GetObject();
            if (!o)
                continue;
            for (int l = 0; l < o->GetLineCount(); ++l)
                line += o->GetValueText(l, int(bar), 0) + QLatin1Char('\t');
        }
        line += QStringLiteral("\r\n");
        out += QByteArray::fromStdString(cp::FromQString(cp::Ansi, line));
    }
    // No separator is added between the two, so the folder string must bring its own.
    return WriteFileAtomically(folder + name, out, why);
}

// Builds a single row for the last bar: date, time, then value and change for each flagged object.
// Without a main indicator series holding bars it is empty.
QString CChartCommandHandler::ExportToText() const
{
    CChartObject* only = m_v.GetOnlyMainSeries();
    if (!only || !only->IsIndicator() || only->GetBarCount() <= 0)
        return {};
    auto* series = static_cast<CIndicator*>(only);
    FILETIME last = 0;
    {
        // This lock ends with the block, before the loop below takes each object's own lock.
        std::lock_guard lock(series->BufferLock());
        const std::span<const FILETIME> t = series->GetTimes();
        const size_t n = std::min<size_t>(t.size(), size_t(series->GetBarCount()));
        if (n == 0)
            return {};
        last = t[n - 1];
    }
    QString row = DateTimeColumns(FileTimeToSystemTime(m_v.LocalTime(last)));
    for (const auto& v : m_s.views) {
        const CChartObject* o = v->GetObject();
        if (!o || !(m_v.Host().Factory().KindFlags(*o) & kKindInValuesRow))
            continue;
        std::lock_guard lock(o->BufferLock());
        const float* values = o->GetSeries(0);
        const int n = o->GetBarCount();
        // An object without data still fills its two columns, so those after it keep their places.
        if (!values || n <= 0) {
            row += QStringLiteral("0.00000\t0.00000\t");
            continue;
        }
        const float value = values[n - 1];
        // Closing values 1.25 and 1.5 give "1.50000" and "0.25000"; a single bar has no
        // predecessor, so its change is 0.
        const float change = n > 1 ? value - values[n - 2] : 0.0f;
        row += QString::asprintf("%1.5f\t%1.5f\t", double(value), double(change));
    }
    return row;
}

} // namespace kh
