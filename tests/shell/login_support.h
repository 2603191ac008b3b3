#pragma once
// Helpers of the login tests: a driver that answers modal dialogs as they come up.

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kh::test {

// Answers the modal dialogs of a flow in order: each step names the dialog it expects (its
// resource id) and acts on it. A dialog that is not the expected one is cancelled and noted.
// Each action closes its dialog; one that returns with the dialog open (a failed ASSERT) fails
// the test and the dialog is cancelled, so the flow does not wait in it for ever.
class ModalDriver {
public:
    using Action = std::function<void(QDialog*)>;

    ModalDriver() { Schedule(); }

    ModalDriver& Then(int dialogId, Action action)
    {
        m_steps.push_back({dialogId, std::move(action)});
        return *this;
    }

    // Resource ids of the dialogs met, in order (unexpected ones too).
    const std::vector<int>& Seen() const { return m_seen; }
    bool Done() const { return m_steps.empty(); }

private:
    struct Step {
        int dialogId;
        Action action;
    };

    // One single-shot timer per tick, set before acting, so a dialog that opens inside an action
    // is still answered.
    void Schedule()
    {
        QTimer::singleShot(5, &m_context, [this] { Tick(); });
    }

    void Tick()
    {
        Schedule();
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || dlg == m_current || !dlg->isVisible())
            return;
        m_current = dlg;
        const int id = dlg->objectName().toInt();
        m_seen.push_back(id);
        if (m_steps.empty() || m_steps.front().dialogId != id) {
            dlg->reject();
            return;
        }
        Action action = std::move(m_steps.front().action);
        m_steps.erase(m_steps.begin());
        // Its own dialog: a dialog its action opened and answered has become m_current meanwhile.
        const QPointer<QDialog> mine = dlg;
        action(dlg);
        if (mine && mine->isVisible()) {
            ADD_FAILURE() << "dialog " << id << " was left open by its step";
            mine->reject();
        }
    }

    QObject m_context;
    QPointer<QDialog> m_current;
    std::vector<Step> m_steps;
    std::vector<int> m_seen;
};

template <class W = QWidget>
W* Control(QDialog* dlg, int id)
{
    return dlg->findChild<W*>(QString::number(id));
}

inline void Click(QDialog* dlg, int id)
{
    QPushButton* b = Control<QPushButton>(dlg, id);
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
    else
        dlg->reject();
}

// Replaces the text of an edit as a user does: select all, then type.
inline void Type(QDialog* dlg, int id, const QString& text)
{
    auto* edit = Control<QLineEdit>(dlg, id);
    if (!edit)
        return;
    edit->selectAll();
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);  // QTest types ASCII only
}

} // namespace kh::test
