#pragma once
// The property sheet every sheet of the program stands on: pages in tabs, the OK, Cancel,
// Apply and Help buttons (ids 1, 2, 0x3021, 9), and each page's "changed" and "shown" state.
// Apply lights while a page is changed; OK and Apply validate the pages first (a refusing page
// is shown and nothing is applied), then apply them: every page, or only the pages shown so
// far (the page showing counts), as the sheet is made.

#include <cstdint>
#include <functional>
#include <vector>

#include <QDialog>
#include <QWidget>

class QKeyEvent;
class QPushButton;
class QTabWidget;

namespace kh {

class CPropertySheet;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    // `id` names the page (its dialog id).
    explicit CPropertyPage(int id, QWidget* parent = nullptr);

    // The typed values are usable: false after telling the user (the sheet then shows the page).
    virtual bool Validate() { return true; }
    // Writes the page's controls to what it edits.
    virtual void Apply() = 0;
    // The page's help; a page without leaves the Help button disabled while it shows.
    virtual bool HasHelp() const { return false; }
    virtual void Help() {}

    bool Visited() const { return m_visited; }
    bool IsChanged() const { return m_changed; }
    // The user changed something on the page: Apply lights.
    void SetChanged(bool on = true);

private:
    friend class CPropertySheet;
    CPropertySheet* m_sheet = nullptr;
    bool m_visited = false;
    bool m_changed = false;
};

// A page whose steps its sheet supplies (a sheet that builds its pages itself).
class CSteppedPage final : public CPropertyPage {
    Q_OBJECT
public:
    // `validate` and `help` may be empty: nothing to refuse, no help.
    CSteppedPage(int id, std::function<void()> apply, std::function<bool()> validate = {},
                 std::function<void()> help = {});
    bool Validate() override { return !m_validate || m_validate(); }
    void Apply() override { m_apply(); }
    bool HasHelp() const override { return bool(m_help); }
    void Help() override { m_help(); }

private:
    std::function<void()> m_apply;
    std::function<bool()> m_validate;
    std::function<void()> m_help;
};

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    enum : int { kOk = 1, kCancel = 2, kHelp = 9, kApply = 0x3021 };
    enum Option : unsigned {
        kWithApply = 1u << 0,
        kWithHelp = 1u << 1,
        // OK and Apply apply every page, not only those shown so far.
        kApplyEveryPage = 1u << 2,
    };

    CPropertySheet(const QString& title, unsigned options, QWidget* parent = nullptr);

    // Adds a page as the next tab.
    void AddPage(CPropertyPage* page, const QString& title);
    // Shows the page (it counts as shown from now on).
    void ShowPage(CPropertyPage* page);
    CPropertyPage* CurrentPropertyPage() const;
    QTabWidget* Tabs() const { return m_tabs; }
    // One of the buttons by id; null when the sheet has none.
    QPushButton* ButtonById(int id) const;
    // Some page changed since the last apply.
    bool IsChanged() const;
    // Validates, then applies the pages; false, with the refusing page shown and nothing
    // applied, when one refuses.
    bool ApplyAll();
    // One help for every page (a sheet with kWithHelp): it answers the Help button whatever page
    // shows, in place of the pages' own.
    void SetSheetHelp(std::function<void()> help);

    void accept() override;

protected:
    // After the pages applied (OK or Apply): what the sheet does with what they wrote.
    virtual void OnApplied() {}
    // F1, wherever the focus is, does what Help does (the page showing's help, if it has one).
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CPropertyPage;
    void Refresh();
    void ShowHelp();
    std::vector<CPropertyPage*> Applying() const;
    unsigned m_options;
    bool m_adding = false;
    QTabWidget* m_tabs;
    std::vector<CPropertyPage*> m_pages;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_apply = nullptr;
    QPushButton* m_help = nullptr;
    std::function<void()> m_sheetHelp;
};

} // namespace kh
