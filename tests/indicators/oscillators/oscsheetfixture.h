#pragma once
// What the oscillator sheet and editor tests share: the kind on the twelve bars with a view,
// the registered sheet or editor run on it, and the checks every sheet kind passes the same
// way (caption and pages, Apply of a typed parameter, "Save as Default" of both blocks at their
// stored sizes, Cancel, Help).

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

#include <cstring>

#include "indicators/sheetkit/editor.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "oscfixture.h"
#include "sheettestkit.h"

namespace kh::test {

template <class Kind>
struct OscSheetTest : ::testing::Test, OscFixture, SheetServicesLog {
    Kind kind{host};
    std::unique_ptr<CChartObjectView> view;
    MessageBoxRecorder boxes;
    // Bytes of the block stored as "<stem>Param" (the kind's whole block unless it splits it).
    size_t storedParamSize = kind.Descriptor().paramSize;

    OscSheetTest()
    {
        OhlcBars();
        Attach(kind);
        view = Show(kind, -100, 200);
        onRecalc = [this] {
            kind.SyncWithSource();
            kind.Calculate();
        };
    }
    sSheetRequest Request(bool canChoose = true, int startPage = 0)
    {
        return sSheetRequest{kind, view.get(), canChoose, startPage, nullptr, Services()};
    }
    bool RunSheet(const std::function<void(CIndicatorSheet&)>& act, bool canChoose = true, int startPage = 0)
    {
        return RunRegistered(Request(canChoose, startPage), [&](QDialog* dlg) {
            auto* sheet = qobject_cast<CIndicatorSheet*>(dlg);
            ASSERT_TRUE(sheet);
            act(*sheet);
        });
    }
    bool RunEditor(int dialog, const std::function<void(CIndicatorEditor&)>& act, bool canChoose = true)
    {
        return RunRegistered(
            Request(canChoose),
            [&](QDialog* dlg) {
                auto* editor = qobject_cast<CIndicatorEditor*>(dlg);
                ASSERT_TRUE(editor);
                act(*editor);
            },
            dialog);
    }
    QByteArray ViewLook() const
    {
        return QByteArray(reinterpret_cast<const char*>(view->Appearance().data()), qsizetype(view->Appearance().size()));
    }
    QByteArray ParamNow() const { return Bytes(kind.ParamBytes()); }
    QString Stem(const char* suffix) const { return QString::fromUtf16(kind.Descriptor().stem) + QLatin1String(suffix); }

    // The sheet's caption and pages; a parameter typed into `edit` applies, recalculates and
    // relabels; "Save as Default" on both pages stores blocks of exactly the kind's sizes; Help
    // opens the kind's context (or nothing).
    void ExpectSheet(int edit, const QString& typed, const QString& label)
    {
        const QString caption = QString::fromUtf16(kind.Descriptor().sheetCaption);
        RunSheet([&](CIndicatorSheet& s) {
            EXPECT_EQ(s.windowTitle(), caption);
            ASSERT_EQ(s.Tabs()->count(), 4);
            EXPECT_EQ(s.Tabs()->tabText(0), QStringLiteral("  Parameters  "));
            EXPECT_EQ(s.Tabs()->tabText(1), QStringLiteral("  Appearance  "));
            EXPECT_EQ(In<QComboBox>(s.Parameters(), 1263)->itemText(3), QStringLiteral("Close"));
            TypeInto(s.Parameters(), edit, typed);
            s.ButtonById(CPropertySheet::kApply)->click();
            EXPECT_EQ(recalcs, (std::vector<std::pair<QString, int>>{{QString(), -10}}));
            EXPECT_EQ(kind.GetLabel(), label);
            s.ButtonById(CPropertySheet::kHelp)->click();
            Press(s.Parameters(), 1083);
            s.Tabs()->setCurrentWidget(s.Appearance());
            Press(s.Appearance(), 1083);
            s.reject();
        });
        EXPECT_EQ(host.defaults[Stem("Param")], ParamNow().left(qsizetype(storedParamSize)));
        EXPECT_EQ(host.defaults[Stem("Appearance")].size(), qsizetype(kind.Descriptor().appearanceSize));
        EXPECT_EQ(host.defaults[Stem("Appearance")], ViewLook());
        const uint32_t context = kind.Descriptor().helpContext;
        EXPECT_EQ(helps, context ? std::vector<uint32_t>{context} : std::vector<uint32_t>{});
    }

    // Cancel after typing on both pages changes neither block and stores nothing.
    void ExpectSheetCancel(int edit, int appearanceEdit)
    {
        const QByteArray param = ParamNow(), look = ViewLook();
        RunSheet([&](CIndicatorSheet& s) {
            TypeInto(s.Parameters(), edit, QStringLiteral("7"));
            s.Tabs()->setCurrentWidget(s.Appearance());
            TypeInto(s.Appearance(), appearanceEdit, QStringLiteral("3"));
            s.ButtonById(CPropertySheet::kCancel)->click();
        });
        EXPECT_EQ(ParamNow(), param);
        EXPECT_EQ(ViewLook(), look);
        EXPECT_TRUE(host.defaults.empty());
        EXPECT_TRUE(recalcs.empty());
    }

    // An editor's typed values and the message each shows (none: OK closes and applies).
    struct EditorCase {
        const char* what;
        std::vector<std::pair<int, const char*>> typed;
        const char* message;  // nullptr: accepted
    };
    void ExpectEditorChecks(int dialog, const std::vector<EditorCase>& cases, uint32_t dialogsFlag = 1)
    {
        for (const EditorCase& c : cases) {
            SCOPED_TRACE(c.what);
            boxes.Clear();
            dialogValues.clear();
            if (const char16_t* name = kind.Descriptor().dialogsName)
                dialogValues[QString::fromUtf16(name)] = dialogsFlag;
            const QByteArray param = ParamNow(), look = ViewLook();
            const bool ok = RunEditor(dialog, [&](CIndicatorEditor& e) {
                EXPECT_EQ(e.windowTitle(), QString::fromUtf16(kind.Descriptor().sheetCaption));
                for (const auto& [id, text] : c.typed)
                    TypeInto(&e, id, QString::fromUtf8(text));
                Press(&e, 1);
                if (c.message) {
                    EXPECT_TRUE(e.isVisible());
                    ASSERT_EQ(boxes.Calls().size(), 1u);
                    EXPECT_EQ(boxes.Calls()[0].text, QString::fromUtf8(c.message));
                    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Invalid parameters"));
                    Press(&e, 2);
                }
            });
            EXPECT_EQ(ok, c.message == nullptr);
            if (c.message) {
                EXPECT_EQ(ParamNow(), param);
                EXPECT_EQ(ViewLook(), look);
            }
        }
    }

    // "Set as Default" stores both blocks unchecked at the kind's sizes; Cancel then changes
    // nothing; Help opens the kind's context (or nothing).
    void ExpectEditorDefaultsCancelHelp(int dialog, int edit, const QString& typed)
    {
        const QByteArray param = ParamNow(), look = ViewLook();
        RunEditor(dialog, [&](CIndicatorEditor& e) {
            TypeInto(&e, edit, typed);
            Press(&e, CIndicatorEditor::kSetAsDefault);
            Press(&e, CIndicatorEditor::kHelp);
            // The help key where the focus is does what the Help button does.
            QTest::keyClick(In(&e, edit), Qt::Key_F1);
            Press(&e, 2);
        });
        EXPECT_EQ(host.defaults[Stem("Param")].size(), qsizetype(kind.Descriptor().paramSize));
        EXPECT_EQ(host.defaults[Stem("Appearance")].size(), qsizetype(kind.Descriptor().appearanceSize));
        EXPECT_NE(host.defaults[Stem("Param")] + host.defaults[Stem("Appearance")], param + look);
        EXPECT_EQ(ParamNow(), param);
        EXPECT_EQ(ViewLook(), look);
        const uint32_t context = kind.Descriptor().helpContext;
        EXPECT_EQ(helps, context ? (std::vector<uint32_t>{context, context}) : std::vector<uint32_t>{});
    }
};

} // namespace kh::test
