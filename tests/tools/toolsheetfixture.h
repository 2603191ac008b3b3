#pragma once
// The tools' sheets through their registration: a run of the kind's sheet in which the test acts
// on the open dialog, with recording services and the stored defaults it wrote.

#include <functional>

#include <QDialog>

#include "sheettestkit.h"
#include "tools/kit/toolsheet.h"
#include "toolfixture.h"

namespace kh::test {

struct ToolSheets : ::testing::Test, ToolFixture, SheetServicesLog {
    MessageBoxRecorder boxes;

    template <class Tool>
    bool Run(Tool& tool, CChartObjectView* view, int dialogId, const std::function<void(QDialog*)>& act, int startPage = 0,
             const std::function<void(ModalDriver&)>& dialogsOpenedBySheet = {})
    {
        const sSheetRequest request{tool, view, false, startPage, nullptr, Services()};
        const SheetMaker maker = BuiltInSheets().Find(CSheetMakers::kTools, tool.GetTypeId());
        EXPECT_TRUE(maker);
        if (!maker)
            return false;
        ModalDriver driver;
        bool acted = false;
        driver.Then(dialogId, [&](QDialog* d) {
            acted = true;
            act(d);
        });
        if (dialogsOpenedBySheet)
            dialogsOpenedBySheet(driver);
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
};

} // namespace kh::test
