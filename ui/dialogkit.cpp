#include "ui/dialogkit.h"

#include "resources/resource.h"
#include "resources/resources.h"

#include <QBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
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

void RefillSearchBox(QComboBox* box, const QStringList& entries, bool mayOpen)
{
    const QString shown = box->lineEdit()->text();
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->lineEdit()->setText(shown);
    if (!entries.isEmpty() && mayOpen)
        box->showPopup();
}

} // namespace kh
