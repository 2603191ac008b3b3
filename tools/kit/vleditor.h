#pragma once
// The vertical line's single-dialog editor ("Vertical Line Properties"): copies of the tool's
// parameter block and of the view's appearance; OK checks the width and hands both back, "Set
// as Default" stores both blocks unchecked, Cancel changes nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include <QDialog>

#include "indicators/sheetkit/controls.h"
#include "tools/kit/logfont.h"
#include "ui/sheetmakers.h"

class QDateTimeEdit;
class QLineEdit;

namespace kh {

class CToolVL;

class CVLProp final : public QDialog {
public:
    enum : int { kDialog = 423, kSetAsDefault = 1083, kHelp = 1084 };

    CVLProp(const sSheetRequest& request, CToolVL& tool);

    void accept() override;
    void SetAsDefault();
    std::span<const uint8_t> Param() const { return m_param; }
    std::span<const uint8_t> Appearance() const { return m_appearance; }

private:
    // The controls into the copies.
    void Read();
    sSheetRequest m_request;
    CToolVL& m_tool;
    std::vector<uint8_t> m_param;
    std::vector<uint8_t> m_appearance;
    CControlTable* m_table;
    QDateTimeEdit* m_time;
    QLineEdit* m_comment;
    sLogFont m_font;
};

} // namespace kh
