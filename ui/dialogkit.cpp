#include "ui/dialogkit.h"

#include "platform/msgbox_gui.h"

#include "resources/resource.h"
#include "resources/resources.h"

#include <QBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QStyle>

namespace kh {

QString DialogText(uint32_t dialog, uint32_t control)
{
    return res::String(res::DialogText(dialog, control));
}

void Name(QWidget* w, int id)
{
    w->setObjectName(QString::number(id));
}

QLabel* Label(QWidget* parent, uint32_t dialog, uint32_t control)
{
    auto* l = new QLabel(DialogText(dialog, control), parent);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QStringLiteral("-1"));
    return l;
}

QPushButton* Button(QDialog* dlg, uint32_t dialog, int id)
{
    auto* b = new QPushButton(DialogText(dialog, uint32_t(id)), dlg);
    Name(b, id);
    b->setAutoDefault(false);
    return b;
}

void Caption(QDialog* dlg, uint32_t dialog)
{
    dlg->setObjectName(QString::number(dialog));
    dlg->setModal(true);
    WholeCaption(dlg, DialogText(dialog, 0));
}

void WholeCaption(QDialog* dlg, const QString& title)
{
    dlg->setWindowTitle(title);
    // The window manager writes the caption beside the window's icon and buttons and cuts one the
    // dialog is too narrow for ("Scroll C…te/Time"): the dialog asks for the caption's width in
    // a bold face and that room. Its layout still sets its height.
    dlg->setMinimumWidth(CaptionWidth(*dlg, title));
}

QWidget* ActiveWindow()
{
    return QApplication::activeWindow();
}

QPushButton* OkCancel(QDialog* dlg, uint32_t dialog, QBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    QPushButton* ok = Button(dlg, dialog, 1);
    QPushButton* cancel = Button(dlg, dialog, 2);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    into->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    return ok;
}

namespace {

// The open drop-down takes the keyboard; typing and editing keys go on to the edit, so the
// user keeps typing while the list follows. Moving in the list, Enter and Escape stay with it.
class TypingIntoEdit : public QObject {
public:
    static constexpr const char* kName = "TypingIntoEdit";
    explicit TypingIntoEdit(QComboBox* box) : QObject(box), m_box(box) { setObjectName(QLatin1String(kName)); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            break;
        default: {
            const QString text = key->text();
            if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return false;
        }
        }
        if (QLineEdit* edit = m_box->lineEdit()) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(edit, &copy);
        }
        return true;
    }

private:
    QComboBox* m_box;
};

} // namespace

void RefillSearchBox(QComboBox* box, const QStringList& entries, bool mayOpen)
{
    if (!box->findChild<QObject*>(QLatin1String(TypingIntoEdit::kName), Qt::FindDirectChildrenOnly))
        box->view()->installEventFilter(new TypingIntoEdit(box));
    const QString shown = box->lineEdit()->text();
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->lineEdit()->setText(shown);
    // The list opens at the box's width, and the window system keeps it there: an entry wider
    // than that was cut in the middle. The list is as wide as its widest entry, scroll bar and
    // frame included (the screen still bounds it).
    QAbstractItemView* view = box->view();
    const int widest = box->count() > 0 ? view->sizeHintForColumn(box->modelColumn()) : 0;
    const int scrollBar =
        box->count() > box->maxVisibleItems() ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) : 0;
    view->setMinimumWidth(widest > 0 ? widest + scrollBar + 2 * view->frameWidth() : 0);
    if (!entries.isEmpty() && mayOpen)
        box->showPopup();
}

} // namespace kh
