#pragma once
// The two page dialogs: "Rename the Workspace" (name and comment) and "Workspace Switching"
// (the pages in tab order, with Switch, New and Rename).

#include <QDialog>

class QLineEdit;
class QTreeWidget;

namespace kh {

class IPageCommands;

class CPageRenameDlg : public QDialog {
public:
    CPageRenameDlg(QString& name, QString& comment, QWidget* parent = nullptr);
    void accept() override;

private:
    QString& m_name;
    QString& m_comment;
    QLineEdit* m_nameEdit;
    QLineEdit* m_commentEdit;
};

class CPageSwitchDlg : public QDialog {
public:
    explicit CPageSwitchDlg(IPageCommands& frame, QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }
    void accept() override;
    // "New" (1390), "Rename" (1391) and the delete command (1385) of the selected row.
    void OnNew();
    void OnRename();
    void OnDelete();

private:
    void AddRow(int index);
    int SelectedRow() const;

    IPageCommands& m_frame;
    QTreeWidget* m_list;
};

} // namespace kh
