/*
 * Writes the panes of a chart as a record section and reads them back. Reading fills a plain
 * sPanesSection, so a bad record fails before the chart's own panes are touched; BuildPanes then
 * replaces them from a section that was read whole. Both directions share one fixed-size text
 * field.
 */
#include "chart/view/panesrecord.h"

#include <array>
#include <cmath>
#include <cstring>

#include "chart/model/chartio.h"
#include "chart/view/panes.h"
#include "platform/codepage.h"

namespace kh {
namespace {

constexpr int kGridGate = 35;
constexpr int kPaneReservedGate = 12;
// 524 bytes: 8 for the weight, 512 for the name and 4 for the reserved field. Before version 12 a
// pane takes 520.
constexpr qint64 kPaneRecordSize = 8 + 2 * kRecordTextChars + 4;

} // namespace

bool PutRecordText(QIODevice& f, const QString& text)
{
    std::array<char16_t, kRecordTextChars> buf{};
    // Cutting at 255 units leaves the last one zero, so the field always holds its terminator.
    const QString t = text.left(kRecordTextChars - 1);
    std::memcpy(buf.data(), t.utf16(), size_t(t.size()) * sizeof(char16_t));
    return WriteExact(f, buf.data(), sizeof buf);
}

bool GetRecordText(QIODevice& f, QString& text)
{
    std::array<char16_t, kRecordTextChars> buf{};
    if (!ReadExact(f, buf.data(), sizeof buf))
        return false;
    size_t n = 0;
    while (n < buf.size() && buf[n])
        ++n;
    text = cp::Utf16Units(std::u16string_view(buf.data(), n));
    return true;
}

// Writes the newest layout whatever the chart came from, so the record around it needs version 35
// or later to be read back.
bool WritePanesSection(QIODevice& f, const CChartAreas& panes)
{
    using chartio::Put;
    if (!Put(f, panes.TextColour()) || !Put(f, uint32_t(panes.GridFlag())) || !Put(f, uint32_t(panes.Count())))
        return false;
    for (int i = 0; i < panes.Count(); ++i) {
        const CChartArea* p = panes.GetAt(i);
        if (!Put(f, p->Weight()) || !PutRecordText(f, p->GetName()) || !Put(f, uint32_t(0)))
            return false;
    }
    return true;
}

bool ReadPanesSection(QIODevice& f, int version, sPanesSection& out, QString& error)
{
    using chartio::Get;
    const QString shortRead = QStringLiteral("The panes section is cut short.");
    uint32_t grid = 1, count = 0;
    if (!Get(f, out.textColour) || (version >= kGridGate && !Get(f, grid)) || !Get(f, count)) {
        error = shortRead;
        return false;
    }
    const qint64 paneSize = version >= kPaneReservedGate ? kPaneRecordSize : kPaneRecordSize - 4;
    // Checked before the vector is sized, so a wild count cannot ask for huge memory: 3 panes at
    // version 12 need 1572 bytes left.
    if (qint64(count) * paneSize > chartio::Remaining(f)) {
        error = QStringLiteral("The chart holds %1 panes, more than the file holds.").arg(count);
        return false;
    }
    out.grid = grid != 0;
    out.panes.assign(count, {});
    for (sPanesSection::Pane& p : out.panes) {
        uint32_t reserved = 0;
        if (!Get(f, p.weight) || !GetRecordText(f, p.name) || (version >= kPaneReservedGate && !Get(f, reserved))) {
            error = shortRead;
            return false;
        }
        // Zero passes. NaN needs the isfinite test, since it would slip through the comparison.
        if (!std::isfinite(p.weight) || p.weight < 0) {
            error = QStringLiteral("The chart has a pane with a bad weight.");
            return false;
        }
    }
    return true;
}

void BuildPanes(CChartAreas& panes, const sPanesSection& section)
{
    panes.RemoveAll();
    panes.SetGridFlag(section.grid);
    for (const sPanesSection::Pane& p : section.panes)
        panes.AddPane(p.weight)->SetName(p.name);
    panes.SetTextColour(section.textColour);
}

} // namespace kh
