/*
 * Helpers for dialogs built in code: texts are looked up by dialog and control number, and buttons
 * and dialogs carry their number as object name.
 */
#include "shell/dialogkit.h"

#include "resources/resource.h"
#include "resources/resources.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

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
    // A button in a QDialog is auto-default otherwise, and Enter would press the focused one
    // instead of the dialog's default.
    b->setAutoDefault(false);
    return b;
}

void Caption(QDialog* dlg, uint32_t dialog)
{
    dlg->setObjectName(QString::number(dialog));
    dlg->setWindowTitle(DialogText(dialog, 0));
    dlg->setModal(true);
}

QWidget* ActiveWindow()
{
    return QApplication::activeWindow();
}

} // namespace kh
