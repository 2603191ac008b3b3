#pragma once
// The band bar at the top of the main window: the menu bar and the toolbars as bands, each with
// its id, width and row break, in an order the user's layout file can change.

#include <cstdint>
#include <vector>

#include <QWidget>

class QVBoxLayout;

namespace kh {

class CBandBar : public QWidget {
    Q_OBJECT
public:
    struct Band {
        uint32_t id = 0;
        QWidget* widget = nullptr;
        int width = 0;
        bool newRow = false;
        bool fullWidth = false;
        bool visible = true;
    };

    explicit CBandBar(QWidget* parent = nullptr);

    // The band's width starts as its content's preferred width.
    void AddBand(uint32_t id, QWidget* content, bool newRow, bool fullWidth);
    int Count() const { return int(m_bands.size()); }
    const Band& At(int index) const { return m_bands[size_t(index)]; }
    // -1 when no band has the id.
    int IdToIndex(uint32_t id) const;
    void ShowBand(int index, bool show);
    bool IsBandShown(uint32_t id) const;
    void MoveBand(int from, int to);
    void SetBandInfo(int index, int width, bool newRow);

private:
    void Relayout();

    std::vector<Band> m_bands;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace kh
