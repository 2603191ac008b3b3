#pragma once
// What the tool sheet tests share: the fixture's chart and recording services, and a run of a
// tool's registered sheet or editor in which the test acts on the open dialog; dialogs the act
// opens are answered by the steps it adds to `driver`.

#include <functional>

#include <QTabWidget>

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

} // namespace kh::test
