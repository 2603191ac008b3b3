#pragma once
// What the averages family's sheet tests share: the kind on twelve bars with a view, its
// registered sheet run offscreen, and the three things every sheet must do — take typed
// parameters on OK and have every chart calculated again, store blocks of exactly the kind's
// sizes on "Save as Default", and change nothing on Cancel.

#include <gtest/gtest.h>

#include <QTabWidget>

#include <functional>
#include <utility>
#include <vector>

#include "indicators/kit/kitindicator.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "sheettestkit.h"

namespace kh::test::averages {

inline QByteArray BytesOf(std::span<const uint8_t> b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

struct FamilySheetTest : ::testing::Test, KindFixture, SheetServicesLog {
    MessageBoxRecorder boxes;
    std::unique_ptr<CChartObjectView> view;

    // The kind on twelve rising bars with a view; every recalculation calculates it again.
    void Place(CKitIndicator& k)
    {
        Bars({10, 11, 10.5f, 12, 13, 12.5f, 14, 13, 15, 16, 15.5f, 17});
        Attach(k);
        view = Show(k, 0, 20);
        onRecalc = [&k] {
            k.SyncWithSource();
            k.Calculate();
        };
    }

    sSheetRequest Request(CKitIndicator& k, int startPage = 0)
    {
        return sSheetRequest{k, view.get(), true, startPage, nullptr, Services()};
    }

    bool RunSheet(CKitIndicator& k, const std::function<void(CIndicatorSheet&)>& act, int startPage = 0)
    {
        return RunRegistered(Request(k, startPage), [&](QDialog* dlg) {
            auto* sheet = qobject_cast<CIndicatorSheet*>(dlg);
            ASSERT_TRUE(sheet);
            act(*sheet);
        });
    }

    // The sheet opens with the kind's caption and four pages; the typed parameters go into the
    // kind on OK, and every chart is calculated again once.
    void ExpectTypedParamsApply(CKitIndicator& k, const std::vector<std::pair<int, QString>>& typed)
    {
        recalcs.clear();
        RunSheet(k, [&](CIndicatorSheet& s) {
            EXPECT_EQ(s.windowTitle(), QString::fromUtf16(k.Descriptor().sheetCaption));
            EXPECT_EQ(s.Tabs()->count(), 4);
            EXPECT_EQ(s.Tabs()->tabText(0), QStringLiteral("  Parameters  "));
            EXPECT_EQ(s.Tabs()->tabText(1), QStringLiteral("  Appearance  "));
            for (const auto& [id, text] : typed)
                TypeInto(s.Parameters(), id, text);
            s.ButtonById(CPropertySheet::kOk)->click();
        });
        EXPECT_EQ(recalcs, (std::vector<std::pair<QString, int>>{{QString(), -10}}));
        EXPECT_TRUE(boxes.Calls().empty());
    }

    // "Save as Default" on each page stores that page's block, of exactly the kind's size.
    void ExpectSaveAsDefaultSizes(CKitIndicator& k)
    {
        host.defaults.clear();
        RunSheet(k, [&](CIndicatorSheet& s) {
            Press(s.Parameters(), 1083);
            s.Tabs()->setCurrentWidget(s.Appearance());
            Press(s.Appearance(), 1083);
            s.reject();
        });
        const QString stem = QString::fromUtf16(k.Descriptor().stem);
        EXPECT_EQ(host.defaults[stem + QLatin1String("Param")].size(), qsizetype(k.Descriptor().paramSize));
        EXPECT_EQ(host.defaults[stem + QLatin1String("Appearance")].size(), qsizetype(k.Descriptor().appearanceSize));
        EXPECT_EQ(host.defaults[stem + QLatin1String("Param")], BytesOf(k.ParamBytes()));
    }

    // Typed changes on both pages, then Cancel: the kind, its view and the charts stay as they
    // were.
    void ExpectCancelChangesNothing(CKitIndicator& k, int paramEdit, int appearanceEdit)
    {
        recalcs.clear();
        const QByteArray param = BytesOf(k.ParamBytes());
        const QByteArray look = BytesOf(view->Appearance());
        RunSheet(k, [&](CIndicatorSheet& s) {
            TypeInto(s.Parameters(), paramEdit, QStringLiteral("77"));
            s.Tabs()->setCurrentWidget(s.Appearance());
            TypeInto(s.Appearance(), appearanceEdit, QStringLiteral("7"));
            s.ButtonById(CPropertySheet::kCancel)->click();
        });
        EXPECT_EQ(BytesOf(k.ParamBytes()), param);
        EXPECT_EQ(BytesOf(view->Appearance()), look);
        EXPECT_TRUE(recalcs.empty());
    }

    // The help context the sheet's Help button opens on the parameters page (none: nothing).
    std::vector<uint32_t> HelpOf(CKitIndicator& k)
    {
        helps.clear();
        RunSheet(k, [&](CIndicatorSheet& s) {
            if (s.ButtonById(CPropertySheet::kHelp)->isEnabled())
                s.ButtonById(CPropertySheet::kHelp)->click();
            s.reject();
        });
        return helps;
    }
};

// The fixture with its kind placed; the view goes before the kind it shows.
template <class Kind>
struct KindSheet : FamilySheetTest {
    Kind k{host};
    KindSheet() { Place(k); }
    ~KindSheet() override { view.reset(); }
};

} // namespace kh::test::averages
