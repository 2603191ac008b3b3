#pragma once
// The rates window's settings dialog (colours, font, "% change" decimals, colored rows and a
// column layout) and its group rename dialog.

#include <array>
#include <functional>

#include <QDialog>

#include "windows/rates/ratesview.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kh {

class CColourSwatch;

// Asks for a font preset with `font`; true with the chosen one in it. Tests install their own.
using FontPicker = std::function<bool(QFont& font, QWidget* owner)>;
FontPicker SetFontPicker(FontPicker picker);

class CRatesSetupDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kDlg = 225;
    // Edits `settings` on OK; Cancel leaves it as it was.
    CRatesSetupDlg(sRatesSettings& settings, QWidget* parent = nullptr);
    void accept() override;

private:
    void ChooseFont();

    sRatesSettings& m_settings;
    sRatesSettings m_work;
    std::array<CColourSwatch*, 8> m_swatches{};
    QCheckBox* m_colored;
    QComboBox* m_layout;
    QLineEdit* m_digits;
};

class CRenameGroupDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kDlg = 579;
    CRenameGroupDlg(QString& header, QWidget* parent = nullptr);
    void accept() override;

private:
    QString& m_header;
    QLineEdit* m_edit;
};

// A dialog text: the language module's, else the built-in one.
QString RatesDialogText(uint32_t dialog, uint32_t control, const char16_t* builtIn);
// OK (1, default) and Cancel (2) at the right of `into`.
void RatesOkCancel(QDialog* dlg, uint32_t dialog, class QBoxLayout* into);

} // namespace kh
