#pragma once
// What the sheet and editor tests share: a kind on the fixture's bars with a view, the sheet
// request with recording services, and a run of the kind's registered sheet or editor in which
// the test acts on the open dialog.

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "kitfixture.h"
#include "platform/msgbox.h"
#include "tests/shell/login_support.h"
#include "ui/sheetmakers.h"
#include "ui/swatch.h"

namespace kh::test {

struct SheetServicesLog {
    std::vector<std::pair<QString, int>> recalcs;
    QStringList refreshed;
    std::vector<uint32_t> helps;
    std::map<QString, uint32_t> dialogValues;
    // Runs on every recalculation (the kind is calculated again by the test).
    std::function<void()> onRecalc;

    sSheetServices Services()
    {
        sSheetServices s;
        s.recalc = [this](const QString& symbol, int period) {
            recalcs.emplace_back(symbol, period);
            if (onRecalc)
                onRecalc();
        };
        s.refreshSymbolCharts = [this](const QString& symbol) { refreshed << symbol; };
        s.showHelp = [this](uint32_t context) { helps.push_back(context); };
        s.readDialogValue = [this](const QString& name) {
            const auto it = dialogValues.find(name);
            return it == dialogValues.end() ? 0u : it->second;
        };
        s.writeDialogValue = [this](const QString& name, uint32_t value) { dialogValues[name] = value; };
        return s;
    }
};

// Answers the colour dialog from a queue (empty: cancelled) while it lives.
struct ColourAnswers {
    std::vector<COLORREF> picks;
    ColourPicker old;
    ColourAnswers()
    {
        old = SetColourPicker([this](COLORREF& c, QWidget*) {
            if (picks.empty())
                return false;
            c = picks.front();
            picks.erase(picks.begin());
            return true;
        });
    }
    ~ColourAnswers() { SetColourPicker(old); }
};

// Runs the registered sheet or editor of the request's kind; `act` gets the dialog while it is
// open and must end it. Returns what the opener returned. Sheets carry no dialog id (0), editors
// their dialog's. Dialogs the act opens are answered by the steps it adds to `driver` (one
// driver answers them all).
inline bool RunRegistered(const sSheetRequest& request, std::function<void(QDialog*)> act, int id = 0,
                          ModalDriver* driver = nullptr)
{
    std::optional<ModalDriver> own;  // a driver that is made answers dialogs: only one may live
    ModalDriver& d = driver ? *driver : own.emplace();
    bool acted = false;
    auto step = [&](QDialog* dlg) {
        acted = true;
        act(dlg);
    };
    const SheetMaker maker = BuiltInSheets().Find(CSheetMakers::kObjects, request.object.GetTypeId());
    if (!maker)
        return false;
    d.Then(id, step);
    const bool result = maker(request);
    EXPECT_TRUE(acted);
    return result;
}

template <class W = QWidget>
W* In(QWidget* parent, int id)
{
    return parent->findChild<W*>(QString::number(id));
}

// Replaces an edit's text as a user does.
inline void TypeInto(QWidget* parent, int id, const QString& text)
{
    auto* e = In<QLineEdit>(parent, id);
    ASSERT_TRUE(e) << id;
    e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
}

inline void Press(QWidget* parent, int id)
{
    auto* b = In<QAbstractButton>(parent, id);
    ASSERT_TRUE(b) << id;
    b->click();
}

// Chooses a combo entry as a user does (the change notification included).
inline void Choose(QWidget* parent, int id, int entry)
{
    auto* c = In<QComboBox>(parent, id);
    ASSERT_TRUE(c) << id;
    c->setCurrentIndex(entry);
    Q_EMIT c->activated(entry);
}

} // namespace kh::test
