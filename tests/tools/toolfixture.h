#pragma once
// Tools over a chart of twenty one-minute bars, 20 pixels apart, in a 400 x 200 pane whose
// scale runs 0..100; the main series sits on the pane so tools bind to its scale.

#include <functional>
#include <memory>

#include <QBuffer>
#include <QPainter>

#include "chart/model/pricescale.h"
#include "chart/model/textroom.h"
#include "kitfixture.h"
#include "tools/kit/kittool.h"

namespace kh::test {

struct ToolFixture : KindFixture {
    ToolFixture()
    {
        std::vector<float> closes(20);
        for (int i = 0; i < 20; ++i)
            closes[size_t(i)] = 40 + float(i);
        Bars(closes);
    }
    // A view of the tool in the pane, drawn once so its hit positions are known.
    std::unique_ptr<CChartObjectView> Placed(CKitTool& tool, bool selected = false)
    {
        auto view = Show(tool, 0, 100);
        view->GetScale()->LockRange();  // as the chart's autoscale pass leaves it
        const std::vector<uint8_t> block = tool.NewAppearance(0);
        view->SetAppearance(block.data(), uint32_t(block.size()));
        view->SetSelected(selected);
        image = Painted(tool, *view);
        return view;
    }
    int X(int bar) const { return int(chart.TimeToBarCentreX(Minute(bar), 0)); }
    QImage image;
};

// The view painted on a fresh canvas with a text room on a white ground: `after` draws what
// comes after the objects (the bars), then the labels queued over them.
inline QImage PaintedInRoom(CChartObjectView& view, CTextRoom& room, const std::function<void(Gdi&)>& after = {})
{
    QImage img = Canvas();
    room.SetBackground(0xFFFFFF);
    QPainter p(&img);
    Gdi dc(p);
    dc.SetTextRoom(&room);
    view.Paint(dc);
    if (after)
        after(dc);
    room.DrawQueued(dc);
    return img;
}

// How many pixels of the box have that colour.
inline int PixelsOf(const QImage& img, const GdiRect& r, COLORREF colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += PixelAt(img, x, y) == colour;
    return n;
}

// The class record of a tool as a page of that version would hold it.
inline bool LoadRecord(CChartObject& tool, const QByteArray& bytes, int version, qint64* left = nullptr)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    const bool ok = tool.Load(b, version);
    if (left)
        *left = b.size() - b.pos();
    return ok;
}

template <class T>
QByteArray Le(T v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// The anchors' periods (60 and 1440 minutes) and snap codes (1, 2) as a class record of that
// version holds them.
inline QByteArray AnchorPeriodBytes(int version)
{
    QByteArray b;
    if (version >= 50)
        b += Le<uint32_t>(60);
    if (version > 50)
        b += Le<uint32_t>(1440);
    if (version >= 50)
        b += Le<int32_t>(1) + Le<int32_t>(2);
    return b;
}

} // namespace kh::test
