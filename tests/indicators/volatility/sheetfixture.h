#pragma once
// The volatility family's sheet and editor tests: a kind on the sample bars with a view, its
// registered sheet or editor run offscreen, and the checks every sheet kind and every editor
// kind of the family runs the same way.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>

#include <cstring>
#include <functional>

#include "familyfixture.h"
#include "indicators/sheetkit/editor.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "sheettestkit.h"

namespace kh::test {

// One typed entry: the control, the text, and for an editor's check the message it brings
// (empty: accepted).
struct sTyped {
    int id = 0;
    const char* text = "";
    const char* message = "";
    bool onAppearancePage = false;
};

template <class K>
struct FamilySheet : ::testing::Test, KindFixture, SheetServicesLog {
    K kind{host};
    std::unique_ptr<CChartObjectView> view;
    MessageBoxRecorder boxes;

    FamilySheet()
    {
        Bars(kOpen, kHigh, kLow, kClose, kVolume);
        Attach(kind);
        view = Show(kind, 0, 20);
        onRecalc = [this] {
            kind.SyncWithSource();
            kind.Calculate();
        };
    }
    const sIndicatorDescriptor& D() const { return K::kDescriptor; }
    QString Stem() const { return QString::fromUtf16(D().stem); }
    sSheetRequest Request(bool canChoose = true, int startPage = 0)
    {
        return sSheetRequest{kind, view.get(), canChoose, startPage, nullptr, Services()};
    }
    QByteArray ParamNow() const { return QByteArray(reinterpret_cast<const char*>(kind.ParamBytes().data()), qsizetype(D().paramSize)); }
    QByteArray LookNow() const
    {
        return QByteArray(reinterpret_cast<const char*>(view->Appearance().data()), qsizetype(view->Appearance().size()));
    }
    bool Sheet(const sSheetRequest& r, const std::function<void(CIndicatorSheet&)>& act)
    {
        return RunRegistered(r, [&](QDialog* dlg) {
            auto* sheet = qobject_cast<CIndicatorSheet*>(dlg);
            ASSERT_TRUE(sheet);
            act(*sheet);
        });
    }
    bool Editor(int dialog, const sSheetRequest& r, const std::function<void(QDialog*)>& act)
    {
        return RunRegistered(r, act, dialog);
    }

    // A sheet: its caption and four pages; Cancel after typing changes nothing; OK applies both
    // typed pages (the parameters recalculated, the appearance to the view); "Save as Default"
    // on each page stores exactly the block's size; Help opens the kind's context if it has one.
    void ExpectSheetBehaviour(const std::vector<sTyped>& typed, const std::function<void()>& checkApplied)
    {
        auto typeAll = [&](CIndicatorSheet& s) {
            for (const sTyped& t : typed) {
                QWidget* page = t.onAppearancePage ? static_cast<QWidget*>(s.Appearance()) : s.Parameters();
                s.Tabs()->setCurrentWidget(page);
                TypeInto(page, t.id, QString::fromLatin1(t.text));
            }
        };
        const QByteArray param = ParamNow(), look = LookNow();
        EXPECT_FALSE(Sheet(Request(), [&](CIndicatorSheet& s) {
            EXPECT_EQ(s.windowTitle(), QString::fromUtf16(D().sheetCaption));
            EXPECT_EQ(s.Tabs()->count(), 4);
            EXPECT_EQ(s.Tabs()->tabText(0), QStringLiteral("  Parameters  "));
            EXPECT_EQ(s.Tabs()->tabText(1), QStringLiteral("  Appearance  "));
            typeAll(s);
            s.ButtonById(CPropertySheet::kHelp)->click();
            s.ButtonById(CPropertySheet::kCancel)->click();
        }));
        EXPECT_EQ(ParamNow().toHex(), param.toHex()) << "Cancel";
        EXPECT_EQ(LookNow().toHex(), look.toHex()) << "Cancel";
        EXPECT_TRUE(recalcs.empty());
        EXPECT_EQ(helps, D().helpContext ? std::vector<uint32_t>{D().helpContext} : std::vector<uint32_t>{})
            << "Help opens the kind's context, or nothing";

        EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
            typeAll(s);
            s.ButtonById(CPropertySheet::kOk)->click();
        }));
        EXPECT_TRUE(boxes.Calls().empty());
        EXPECT_EQ(recalcs, (std::vector<std::pair<QString, int>>{{QString(), -10}}));
        checkApplied();

        Sheet(Request(), [&](CIndicatorSheet& s) {
            Press(s.Parameters(), 1083);
            s.Tabs()->setCurrentWidget(s.Appearance());
            Press(s.Appearance(), 1083);
            s.reject();
        });
        EXPECT_EQ(host.defaults[Stem() + QLatin1String("Param")].toHex(), ParamNow().toHex());
        EXPECT_EQ(host.defaults[kind.AppearanceKey()].size(), qsizetype(D().appearanceSize));
        EXPECT_EQ(host.defaults[kind.AppearanceKey()].toHex(), LookNow().toHex());
    }

    // An editor: each refused entry keeps it open with its message; Cancel changes nothing;
    // "Set as Default" stores both blocks at their sizes, unchecked, and leaves the object; OK
    // with the accepted entries changes the object and the view; Help opens the kind's context.
    void ExpectEditorBehaviour(int dialog, const std::vector<sTyped>& refused, const std::vector<sTyped>& accepted,
                               const std::function<void()>& checkApplied)
    {
        dialogValues[QString::fromUtf16(D().dialogsName)] = 1;  // advanced options shown
        for (const sTyped& t : refused) {
            SCOPED_TRACE(t.id);
            boxes.Clear();
            const QByteArray param = ParamNow(), look = LookNow();
            EXPECT_FALSE(Editor(dialog, Request(), [&](QDialog* d) {
                EXPECT_EQ(d->windowTitle(), QString::fromUtf16(D().sheetCaption));
                TypeInto(d, t.id, QString::fromLatin1(t.text));
                Press(d, 1);
                EXPECT_TRUE(d->isVisible());
                ASSERT_EQ(boxes.Calls().size(), 1u);
                EXPECT_EQ(boxes.Calls()[0].text, QString::fromLatin1(t.message));
                EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Invalid parameters"));
                Press(d, 2);
            }));
            EXPECT_EQ(ParamNow().toHex(), param.toHex());
            EXPECT_EQ(LookNow().toHex(), look.toHex());
        }
        boxes.Clear();
        const QByteArray param = ParamNow(), look = LookNow();
        EXPECT_FALSE(Editor(dialog, Request(), [&](QDialog* d) {
            for (const sTyped& t : refused)
                TypeInto(d, t.id, QString::fromLatin1(t.text));
            Press(d, 1083);
            EXPECT_TRUE(d->isVisible());
            Press(d, 1084);
            Press(d, 2);
        }));
        EXPECT_TRUE(boxes.Calls().empty()) << "stored unchecked";
        EXPECT_EQ(host.defaults[Stem() + QLatin1String("Param")].size(), qsizetype(D().paramSize));
        EXPECT_EQ(host.defaults[kind.AppearanceKey()].size(), qsizetype(D().appearanceSize));
        EXPECT_EQ(ParamNow().toHex(), param.toHex()) << "Set as Default and Cancel leave the object";
        EXPECT_EQ(LookNow().toHex(), look.toHex());
        EXPECT_EQ(helps, D().helpContext ? std::vector<uint32_t>{D().helpContext} : std::vector<uint32_t>{});

        EXPECT_TRUE(Editor(dialog, Request(), [&](QDialog* d) {
            for (const sTyped& t : accepted)
                TypeInto(d, t.id, QString::fromLatin1(t.text));
            Press(d, 1);
        }));
        EXPECT_TRUE(boxes.Calls().empty());
        checkApplied();
    }

    // A parameter entry the kind refuses: OK keeps the sheet open with one message and the
    // object keeps its block.
    void ExpectParamRefused(int id, const char* text)
    {
        const QByteArray param = ParamNow();
        boxes.Clear();
        Sheet(Request(), [&](CIndicatorSheet& s) {
            TypeInto(s.Parameters(), id, QString::fromLatin1(text));
            s.ButtonById(CPropertySheet::kOk)->click();
            EXPECT_TRUE(s.isVisible());
            EXPECT_EQ(boxes.Calls().size(), 1u);
            s.reject();
        });
        EXPECT_EQ(ParamNow().toHex(), param.toHex());
    }

    template <class T>
    T ViewBlock() const
    {
        T t{};
        EXPECT_EQ(view->Appearance().size(), sizeof t);
        std::memcpy(&t, view->Appearance().data(), std::min(sizeof t, view->Appearance().size()));
        return t;
    }
};

} // namespace kh::test
