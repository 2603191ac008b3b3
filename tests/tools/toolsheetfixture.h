#pragma once
// A tool's sheet opened through its registration over the tool fixture's chart, with the
// services logged and message boxes answered.

#include <functional>

#include <gtest/gtest.h>

#include "sheettestkit.h"
#include "tools/kit/toolsheet.h"
#include "toolfixture.h"

namespace kh::test {

struct ToolSheetFixture : ::testing::Test, ToolFixture, SheetServicesLog {
    MessageBoxRecorder boxes;

    // Runs `act` on the open sheet (which ends it); true when the sheet ended with OK.
    bool RunSheet(CChartObject& tool, CChartObjectView* view, const std::function<void(CToolSheet&)>& act)
    {
        const sSheetRequest request{tool, view, false, 0, nullptr, Services()};
        const SheetMaker maker = BuiltInSheets().Find(CSheetMakers::kTools, tool.GetTypeId());
        EXPECT_TRUE(maker);
        if (!maker)
            return false;
        ModalDriver driver;
        bool acted = false;
        driver.Then(0, [&](QDialog* d) {
            acted = true;
            act(*qobject_cast<CToolSheet*>(d));
        });
        const bool result = maker(request);
        EXPECT_TRUE(acted);
        return result;
    }
};

} // namespace kh::test
