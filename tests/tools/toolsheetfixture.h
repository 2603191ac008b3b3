#pragma once
// What the tool sheet tests share: the fixture's chart and recording services, and a run of a
// tool's registered sheet or editor in which the test acts on the open dialog; dialogs the act
// opens are answered by the steps it adds to `driver`.

#include <functional>

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>

#include "sheettestkit.h"
#include "tools/kit/toolsheet.h"
#include "toolfixture.h"

namespace kh::test {

struct ToolSheets : ::testing::Test, ToolFixture, SheetServicesLog {
    MessageBoxRecorder boxes;
    ModalDriver driver;

    bool Run(CKitTool& tool, CChartObjectView* view, int dialogId, const std::function<void(QDialog*)>& act, int startPage = 0)
    {
        const sSheetRequest request{tool, view, false, startPage, nullptr, Services()};
        const SheetMaker maker = BuiltInSheets().Find(CSheetMakers::kTools, tool.GetTypeId());
        EXPECT_TRUE(maker);
        if (!maker)
            return false;
        bool acted = false;
        driver.Then(dialogId, [&](QDialog* d) {
            acted = true;
            act(d);
        });
        const bool result = maker(request);
        EXPECT_TRUE(acted);
        return result;
    }
    static CToolSheet& Sheet(QDialog* d) { return *qobject_cast<CToolSheet*>(d); }
    QByteArray Stored(const QString& name) const
    {
        const auto it = host.defaults.find(name);
        return it == host.defaults.end() ? QByteArray() : it->second;
    }
    // The editor's width check: 101 is refused with its message and the dialog stays; 0 is typed.
    void RefusesWidth101(QDialog* d)
    {
        TypeInto(d, 1547, QStringLiteral("101"));
        Press(d, 1);
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Width must be between 1 and 100"));
        TypeInto(d, 1547, QStringLiteral("0"));
    }
    static QStringList Tabs(CToolSheet& s)
    {
        QStringList t;
        for (int i = 0; i < s.Tabs()->count(); ++i)
            t << s.Tabs()->tabText(i);
        return t;
    }
};

// A level list as the levels pages draw it: no header, row 0 grey (0xDCDCDC) and the rows after
// it white and grey by turns, in the text column beside the text and in the "Style" column
// around its sample line.
inline void ExpectLevelRowsGreyAndWhite(QTreeWidget* list)
{
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->header()->isHidden());
    ASSERT_GE(list->topLevelItemCount(), 2);
    const QImage shot = list->viewport()->grab().toImage();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        if (!shot.rect().contains(QPoint(185, r.bottom())))
            break;  // the rows the list shows
        const QRgb expected = row % 2 == 0 ? qRgb(0xDC, 0xDC, 0xDC) : qRgb(0xFF, 0xFF, 0xFF);
        // Right in the text column, past any text; in the "Style" column above its line.
        for (const QPoint p : {QPoint(140, r.center().y()), QPoint(150 + 35, r.top() + 1)})
            EXPECT_EQ(shot.pixel(p) & 0xFFFFFF, expected & 0xFFFFFF) << "row " << row << " at " << p.x();
    }
}

} // namespace kh::test
