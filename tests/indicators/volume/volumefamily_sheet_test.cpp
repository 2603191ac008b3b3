// The volume family's sheets and the Volume Profile editor through their registrations: each
// sheet's caption and pages, a colour picked and stored as the default under the kind's own
// name and size, Cancel changing nothing, "Show as:", the VWAP parameters with their refused
// values, and the editor's OK, Cancel, "Set as Default" and Help.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <cstring>
#include <functional>

#include "indicators/sheetkit/editor.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/volume/openinterest.h"
#include "indicators/volume/pitvolshare.h"
#include "indicators/volume/pitvolume.h"
#include "indicators/volume/pitvolumediv.h"
#include "indicators/volume/totalbo.h"
#include "indicators/volume/volume.h"
#include "indicators/volume/volumeprofile.h"
#include "indicators/volume/vwap.h"
#include "sheettestkit.h"

namespace kh::test {
namespace {

// One row of the table that drives both the store test and the Cancel test.
struct SheetKind {
    const char* name;
    std::function<std::unique_ptr<CKitIndicator>(IChartHost&)> make;
    const char* caption;
    // True expects the "no parameters" notice and no button 1083 on the first page; false expects
    // the button.
    bool noParams;
    int swatch;          // a colour swatch of the appearance page
    // A byte offset into the block, so it must move with any change to the layout of the look
    // structure.
    size_t colourAt;     // where that colour sits in the appearance block
    const char* stored;  // the appearance default "Save as Default" writes
};

// Hides the concrete class behind the common base, so that one table can hold makers for different
// kinds.
template <class K>
std::function<std::unique_ptr<CKitIndicator>(IChartHost&)> Maker()
{
    return [](IChartHost& h) { return std::make_unique<K>(h); };
}

// Swatch and offset belong together: in the Volume and Pit Volume looks 1561 sits at byte 0 and
// 1568 at byte 4. The same swatch number can mean another offset in another look, as 1549 is at 16
// for Open Interest but at 20 for Pit Volume Share. Volume and Tick volume share one stored name,
// so their rows pick different swatches to cover both colours.
const SheetKind kSheets[] = {
    {"Volume", Maker<CVolume>(), "Volume/TickVolume Settings", true, 1561, 0, "VolumeAppearance"},
    {"Tick volume", Maker<CVolumeTick>(), "Volume/TickVolume Settings", true, 1568, 4, "VolumeAppearance"},
    {"Open Interest", Maker<COpenInt>(), "Open Interest Settings", true, 1549, 16, "OIAppearance"},
    {"Total Bid", Maker<CTotalBid>(), "Total Bid Volume Settings", true, 1549, 16, "TotalBidAppearance"},
    {"Total Offer", Maker<CTotalOffer>(), "Total Offer Volume Settings", true, 1012, 4, "TotalOfferAppearance"},
    {"Pit Volume", Maker<CPitVolume>(), "PitVolume/PitTickVolume Settings", true, 1568, 4, "PitVolumeAppearance"},
    // Its own name: a Pit Tick Volume default no longer changes new Pit Volume indicators.
    {"Pit Tick Volume", Maker<CPitTickVolume>(), "PitVolume/PitTickVolume Settings", true, 1561, 0,
     "PitTickVolumeAppearance"},
    {"Pit Volume Share", Maker<CPitVolShare>(), "Pit Volume Share Settings", true, 1549, 20, "PitVolShareAppearance"},
    {"Pit Volume Divergence", Maker<CPitVolumeDiv>(), "Pit Volume Divergence Settings", true, 1568, 4,
     "PitVolumeDivAppearance"},
    {"VWAP", Maker<CVWAP>(), "VWAP (Volume Weighted Average Price) Settings", false, 1173, 36, "VWAPAppearance"},
};

// Joins the chart data, the log of what the sheets ask of their surroundings (refreshed, recalcs,
// helps) and the recorder of message boxes. These collect over a whole test, so a test that loops
// over kinds clears what it counts.
struct VolumeSheets : ::testing::Test, KindFixture, SheetServicesLog {
    MessageBoxRecorder boxes;

    VolumeSheets() { Bars({1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8},
                          {1, 2, 3, 4, 5, 6, 7, 8}, {10, 20, 30, 40, 50, 60, 70, 80}); }

    // Opens the registered sheet for the object on page start (0 Parameters, 1 Appearance), lets
    // act work on it and returns the dialog's result. act has to close the sheet itself, by
    // accept, reject or a button. The ASSERT leaves only the lambda: with a wrong dialog type act
    // is skipped and the test goes on.
    bool RunSheet(CKitIndicator& o, CChartObjectView* view, int start, const std::function<void(CIndicatorSheet&)>& act)
    {
        return RunRegistered(sSheetRequest{o, view, true, start, nullptr, Services()}, [&](QDialog* dlg) {
            auto* sheet = qobject_cast<CIndicatorSheet*>(dlg);
            ASSERT_TRUE(sheet);
            act(*sheet);
        });
    }
    // Copies the bytes, so a look taken before the sheet runs stays as it was when the view's
    // appearance changes later.
    static QByteArray Look(const CChartObjectView& v)
    {
        return QByteArray(reinterpret_cast<const char*>(v.Appearance().data()), qsizetype(v.Appearance().size()));
    }
};

TEST_F(VolumeSheets, EachSheetStoresItsPickedColourUnderItsOwnDefault)
{
    for (const SheetKind& k : kSheets) {
        SCOPED_TRACE(k.name);
        // The host and the log outlive each round; without clearing, the counts at the end of the
        // loop would include the kinds before.
        host.defaults.clear();
        refreshed.clear();
        auto o = k.make(host);
        Attach(*o);
        auto view = Show(*o, 0, 100);
        ColourAnswers colours;
        // The click on the swatch takes its colour from here, so the answer must be in place
        // before the sheet opens.
        colours.picks = {0x123456};
        RunSheet(*o, view.get(), 1, [&](CIndicatorSheet& s) {
            EXPECT_EQ(s.windowTitle(), QString::fromLatin1(k.caption));
            EXPECT_EQ(s.CurrentPropertyPage(), static_cast<CPropertyPage*>(s.Appearance()));
            ASSERT_EQ(s.Tabs()->count(), 4);
            EXPECT_EQ(s.Tabs()->tabText(0), QStringLiteral("  Parameters  "));
            EXPECT_EQ(s.Tabs()->tabText(1), QStringLiteral("  Appearance  "));
            if (k.noParams) {
                bool found = false;
                // The notice is looked for by its text among all labels of the page, and one match
                // is enough.
                for (QLabel* l : s.Parameters()->findChildren<QLabel*>())
                    found |= l->text() == QStringLiteral("There is no parameters for this indicator");
                EXPECT_TRUE(found);
                // Nothing on the page to store: no "Save as Default" there, so no "...Param" value.
                EXPECT_EQ(In(s.Parameters(), 1083), nullptr);
            } else {
                EXPECT_NE(In(s.Parameters(), 1083), nullptr);
            }
            QWidget* swatch = In(s.Appearance(), k.swatch);
            ASSERT_TRUE(swatch);
            QTest::mouseClick(swatch, Qt::LeftButton);
            // The default is saved and the sheet then rejected, so what is checked below comes
            // from the button alone and not from OK.
            Press(s.Appearance(), 1083);
            s.reject();
        });
        const QByteArray stored = host.defaults[QString::fromLatin1(k.stored)];
        // A missing name makes operator[] add an empty array, which fails here. Stopping at a
        // wrong size also keeps the copy below inside the block.
        ASSERT_EQ(stored.size(), qsizetype(o->AppearanceBytes().size()));
        uint32_t colour = 0;
        std::memcpy(&colour, stored.constData() + k.colourAt, 4);
        EXPECT_EQ(colour, 0x123456u);
        EXPECT_EQ(Look(*view), stored) << "saved as default also applies to the view";
        // The list holds exactly one entry: a single refresh, for the object's own symbol.
        EXPECT_EQ(refreshed, QStringList{o->GetSymbolName()});
        EXPECT_EQ(host.defaults.size(), 1u) << "nothing else is stored";
    }
}

TEST_F(VolumeSheets, CancelChangesNothing)
{
    for (const SheetKind& k : kSheets) {
        SCOPED_TRACE(k.name);
        host.defaults.clear();
        auto o = k.make(host);
        Attach(*o);
        auto view = Show(*o, 0, 100);
        // Both blocks are copied before the sheet opens, since comparing against the live bytes
        // afterwards would compare them with themselves.
        const QByteArray look = Look(*view), param = QByteArray(reinterpret_cast<const char*>(o->ParamBytes().data()),
                                                                 qsizetype(o->ParamBytes().size()));
        ColourAnswers colours;
        colours.picks = {0x654321};
        // Cancel makes the run return false. The colour is picked first, so there is a pending
        // change for Cancel to drop.
        EXPECT_FALSE(RunSheet(*o, view.get(), 1, [&](CIndicatorSheet& s) {
            QTest::mouseClick(In(s.Appearance(), k.swatch), Qt::LeftButton);
            s.ButtonById(CPropertySheet::kCancel)->click();
        }));
        EXPECT_EQ(Look(*view), look);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(o->ParamBytes().data()), qsizetype(o->ParamBytes().size())),
                  param);
        EXPECT_TRUE(host.defaults.empty());
    }
}

TEST_F(VolumeSheets, ShowAsChoosesThePlotType)
{
    // Two kinds of control are changed, a choice and a typed number, and only OK carries them to
    // the view. 3.5 has an exact float value, so the width can be compared with ==.
    COpenInt oi(host);
    Attach(oi);
    auto view = Show(oi, 0, 100);
    RunSheet(oi, view.get(), 1, [&](CIndicatorSheet& s) {
        Choose(s.Appearance(), 1467, 1);
        TypeInto(s.Appearance(), 1547, QStringLiteral("3.5"));
        s.accept();
    });
    sPlotLook look;
    // The size is asserted first because the copy below reads a whole sPlotLook from the view's
    // bytes.
    ASSERT_EQ(view->Appearance().size(), sizeof look);
    std::memcpy(&look, view->Appearance().data(), sizeof look);
    EXPECT_EQ(look.plotType, 1);
    EXPECT_EQ(look.line.width, 3.5f);
}

TEST_F(VolumeSheets, VolumeHelpOpensItsContextOnBothPages)
{
    CVolume v(host);
    Attach(v);
    auto view = Show(v, 0, 100);
    RunSheet(v, view.get(), 0, [&](CIndicatorSheet& s) {
        s.ButtonById(CPropertySheet::kHelp)->click();
        // Help is pressed once on each page, so the page is switched in between; two equal entries
        // in helps show that both lead to the same context.
        s.Tabs()->setCurrentWidget(s.Appearance());
        s.ButtonById(CPropertySheet::kHelp)->click();
        s.reject();
    });
    EXPECT_EQ(helps, (std::vector<uint32_t>{113, 113}));
}

TEST_F(VolumeSheets, VWAPParametersApplyThroughASingleAndRefuseANegativePeriod)
{
    CVWAP v(host);
    Attach(v);
    auto view = Show(v, 0, 100);
    RunSheet(v, view.get(), 0, [&](CIndicatorSheet& s) {
        QWidget* p = s.Parameters();
        // The fields start with the built-in values, the deviations written with three decimals.
        EXPECT_EQ(In<QLineEdit>(p, 1541)->text(), QStringLiteral("14"));
        EXPECT_EQ(In<QLineEdit>(p, 1232)->text(), QStringLiteral("2.000"));
        TypeInto(p, 1541, QStringLiteral("-3"));
        // Apply with -3 must raise one message box and leave the sheet open, since the same run
        // goes on to type valid values.
        s.ButtonById(CPropertySheet::kApply)->click();
        EXPECT_EQ(boxes.Calls().size(), 1u) << "the kind refuses a negative period";
        // Zero is the lowest period accepted: the refusal is for negative values only.
        TypeInto(p, 1541, QStringLiteral("0"));
        TypeInto(p, 1232, QStringLiteral("0.1"));
        Choose(p, 1257, 8);
        // Saved before OK, so the stored default comes from the page's fields; the last check then
        // shows that it matches the block OK gives the object.
        Press(p, 1083);
        s.accept();
    });
    EXPECT_EQ(v.Param().period, 0);
    // 0.1 has no exact binary value. Cut to a float and widened again it is about 0.1000000015,
    // which differs from the double 0.1, so a comparison with plain 0.1 would fail.
    EXPECT_EQ(v.Param().deviations, double(0.1f)) << "read through a single-precision value";
    EXPECT_EQ(v.Param().volume, 8);
    EXPECT_EQ(v.GetLabel(), QStringLiteral("Per. 0, Dev. 0.10"));
    EXPECT_FALSE(recalcs.empty());
    // Four 4-byte words and an 8-byte double make the 24 bytes.
    ASSERT_EQ(host.defaults[QStringLiteral("VWAPParam")].size(), 24);
    EXPECT_EQ(host.defaults[QStringLiteral("VWAPParam")],
              QByteArray(reinterpret_cast<const char*>(v.ParamBytes().data()), 24));
}

// The base has already set up the host and the bars when the profile is made. The view is declared
// after the profile and so is destroyed before the object it shows.
struct ProfileEditor : VolumeSheets {
    CVolumeProfile profile{host};
    std::unique_ptr<CChartObjectView> view;
    ProfileEditor()
    {
        Attach(profile);
        view = Show(profile, 0, 10);
    }
    // Unlike RunSheet this hands act the plain QDialog: the editor's controls are reached directly
    // by their numbers, without pages.
    bool Run(const std::function<void(QDialog*)>& act)
    {
        return RunRegistered(sSheetRequest{profile, view.get(), true, 0, nullptr, Services()}, act, 392);
    }
};

TEST_F(ProfileEditor, OkTakesCalcBarsAndColourCancelNothing)
{
    ColourAnswers colours;
    // One colour for each run: the first is picked and cancelled, the second picked and accepted,
    // so a leak from the cancelled run would leave 0x0000FF.
    colours.picks = {0x0000FF, 0x00FF00};
    EXPECT_FALSE(Run([&](QDialog* d) {
        TypeInto(d, 1541, QStringLiteral("77"));
        QTest::mouseClick(In(d, 1549), Qt::LeftButton);
        // Button 2 is Cancel and button 1 is OK, the usual Windows dialog numbers.
        Press(d, 2);
    }));
    EXPECT_EQ(profile.Param().calcBars, 1000);
    EXPECT_TRUE(Run([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Volume Profile Properties"));
        // The second run opens with 1000 again, so the 77 typed before Cancel was not kept.
        EXPECT_EQ(In<QLineEdit>(d, 1541)->text(), QStringLiteral("1000"));
        TypeInto(d, 1541, QStringLiteral("50"));
        QTest::mouseClick(In(d, 1549), Qt::LeftButton);
        Press(d, 1);
    }));
    EXPECT_EQ(profile.Param().calcBars, 50);
    EXPECT_EQ(profile.GetLabel(), QStringLiteral("50"));
    EXPECT_EQ(profile.GetColor(), 0x00FF00u);
    // OK changes the object only; defaults are written by their own button.
    EXPECT_TRUE(host.defaults.empty());
}

TEST_F(ProfileEditor, SetAsDefaultStoresBothBlocksAndHelpOpensItsContext)
{
    // Button 1083 stores the defaults and 1084 opens Help; closing with Cancel then separates what
    // was stored from what reached the object.
    EXPECT_FALSE(Run([&](QDialog* d) {
        TypeInto(d, 1541, QStringLiteral("300"));
        Press(d, 1083);
        Press(d, 1084);
        Press(d, 2);
    }));
    // Five 4-byte words for the parameters and one colour for the appearance. The size is asserted
    // before the block is copied into the structure.
    ASSERT_EQ(host.defaults[QStringLiteral("VolumeProfileParam")].size(), 20);
    EXPECT_EQ(host.defaults[QStringLiteral("VolumeProfileAppearance")].size(), 4);
    sProfileParam stored;
    std::memcpy(&stored, host.defaults[QStringLiteral("VolumeProfileParam")].constData(), sizeof stored);
    EXPECT_EQ(stored.calcBars, 300);
    EXPECT_EQ(profile.Param().calcBars, 1000) << "only OK changes the object";
    EXPECT_EQ(helps, (std::vector<uint32_t>{129}));
}

} // namespace
} // namespace kh::test
