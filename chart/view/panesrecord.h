#pragma once
// The panes section of a chart record and of a chart template: the grid/text colour, the grid
// flag (from version 35), the pane count and one record per pane (f64 weight, wchar[256] name,
// a reserved u32 from version 12). Reading checks the count against the bytes left and every
// weight before anything is kept; the caller builds the panes from a good section.

#include <cstdint>
#include <vector>

#include <QString>

class QIODevice;

namespace kh {

class CChartAreas;
using COLORREF = uint32_t;

// A wchar[256] text field, zero-terminated within it (what follows the terminator is not read).
inline constexpr int kRecordTextChars = 256;
bool PutRecordText(QIODevice& file, const QString& text);
bool GetRecordText(QIODevice& file, QString& text);

struct sPanesSection {
    struct Pane {
        double weight = 1.0;
        QString name;
    };
    COLORREF textColour = 0;
    bool grid = true;
    std::vector<Pane> panes;
};

bool WritePanesSection(QIODevice& file, const CChartAreas& panes);
// False with `error` set on a short read, a count beyond the file or a bad weight.
bool ReadPanesSection(QIODevice& file, int version, sPanesSection& out, QString& error);
// The chart's panes become those of the section (the views on the old ones must have left).
void BuildPanes(CChartAreas& panes, const sPanesSection& section);

} // namespace kh
