#pragma once
// The band bar at the top of the main window: the menu bar and the toolbars as bands, each with
// its id, width and row break, in an order the user's layout file can change. A row narrower
// than its bands' widths takes the room from its last bands first, down to what each band's
// content needs at least (a toolbar then shows its extension button); bands never overlap.

#include <cstdint>
#include <span>
#include <vector>

#include <QWidget>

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

    struct NewBand {
        uint32_t id = 0;
        QWidget* content = nullptr;
        bool newRow = false;
        bool fullWidth = false;
        bool shown = true;
    };
    // A band's width starts as its content's preferred width. Bands added together are laid
    // out once, with the last.
    void AddBands(std::span<const NewBand> bands);
    int Count() const { return int(m_bands.size()); }
    const Band& At(int index) const { return m_bands[size_t(index)]; }
    // -1 when no band has the id.
    int IdToIndex(uint32_t id) const;
    void ShowBand(int index, bool show);
    bool IsBandShown(uint32_t id) const;
    void MoveBand(int from, int to);
    void SetBandInfo(int index, int width, bool newRow);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The widths of one row's bands in `room` pixels: each at its preferred width when they fit
    // (what is left goes to the full-width bands); otherwise the last bands give way first, none
    // below its least width. `spacing` stands between bands.
    struct Fit {
        int preferred = 0;
        int least = 0;
        bool fullWidth = false;
    };
    static std::vector<int> FitRow(const std::vector<Fit>& bands, int room, int spacing);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The visible bands' indexes, row by row.
    std::vector<std::vector<size_t>> Rows() const;
    int PreferredWidth(const Band& b) const;
    int RowHeight(const std::vector<size_t>& row) const;
    void Relayout();
    void Place();

    std::vector<Band> m_bands;
};

} // namespace kh
