// The quote windows' dialogs: a portfolio position and the time and sales settings take their
// numbers whole (a period or a comma as the decimal mark) or refuse them with the field's
// message, leaving what they edit as it was.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimeZone>

#include <optional>
#include <string>

#include "platform/msgbox.h"
#include "windows/quotes/portfolios.h"
#include "windows/quotes/timesales.h"

using namespace kh;

namespace {

// The dialogs' fields carry their control id as object name. The id must exist in the dialog,
// because callers use the result without a null check.
QLineEdit* Edit(QWidget* dlg, int id)
{
    return dlg->findChild<QLineEdit*>(QString::number(id));
}

} // namespace

// Types one text into one field, accepts, and checks the record. A refusal must give exactly one
// message and leave the record unchanged.
TEST(PositionDialog, NumbersAreStoredAsTypedOrRefused)
{
    // An empty "stored" means the text is refused with "message". "1e39" is a valid number but
    // larger than a float can hold (about 3.4e38), so it is refused like text.
    const struct {
        int id;
        const char* typed;
        std::optional<double> stored;
        const char* message = nullptr;
    } cases[] = {
        {1273, "101,25", 101.25},
        {1273, " 7000.5 ", 7000.5},
        {1273, "1.5abc", {}, "Entry price: enter a number."},
        {1273, "", {}, "Entry price: enter a number."},
        {1273, "1e39", {}, "Entry price: enter a number."},
        {1279, "2,5", 2.5},
        {1279, "nan", {}, "Comission: enter a number."},
        {1276, "10", 10.0},
        {1276, "1,5", {}, "Volume: enter a whole number from 0 to 4294967295."},
        {1276, "-1", {}, "Volume: enter a whole number from 0 to 4294967295."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.typed + "\"");
        // Made before accept(), so that it records the message box, and anew for each case, so
        // that the count of 1 covers this case alone.
        MessageBoxRecorder boxes;
        CPortfolioRecord record;
        // The other fields hold valid values, so a refusal can come only from the text under test.
        record.SetSymbol(QStringLiteral("LKOH"));
        record.action = kActionBuy;
        record.entryPrice = 1;
        record.volume = 1;
        record.commission = 0;
        CAddPositionDlg dlg(record, 4, LocalTimeZone(QTimeZone::utc()), {});
        Edit(&dlg, c.id)->setText(QString::fromLatin1(c.typed));
        dlg.accept();
        if (!c.stored) {
            // 0 is the result of a dialog that has not been accepted: accept() returned early.
            EXPECT_EQ(dlg.result(), 0);
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(record.entryPrice, 1.0f) << "the position is left as it was";
            EXPECT_EQ(record.volume, 1.0f);
            EXPECT_EQ(record.commission, 0.0f);
            continue;
        }
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // Picks the record field that belongs to the edited control: 1273 is the entry price, 1279
        // the commission, 1276 the volume.
        const float got = c.id == 1273 ? record.entryPrice : c.id == 1279 ? record.commission : record.volume;
        // Exact comparison works because 101.25, 7000.5, 2.5 and 10 have exact float values.
        EXPECT_EQ(got, float(*c.stored));
    }
}

// The same pattern for integer fields: spaces around the number are accepted, while a fraction, an
// empty field or a trailing letter is refused.
TEST(TimeAndSalesSettings, WholeNumbersAreStoredAsTypedOrRefused)
{
    const struct {
        int id;
        const char* typed;
        const char* message;  // null: stored
    } cases[] = {
        {1523, " 500 ", nullptr},
        {1524, "1.5", "Max Rows: enter a whole number."},
        {1276, "", "Play Sound if Volume is above: enter a whole number."},
        {1523, "5k", "Filter Volume: enter a whole number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.typed + "\"");
        MessageBoxRecorder boxes;
        sTSalesSettings settings;
        CTSalesSetupDlg dlg(settings);
        Edit(&dlg, c.id)->setText(QString::fromLatin1(c.typed));
        dlg.accept();
        if (c.message) {
            EXPECT_EQ(dlg.result(), 0);
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, QString::fromLatin1(c.message));
            // Compared with a newly made settings object, so the check still holds if the default
            // row limit changes.
            EXPECT_EQ(settings.maxRows, sTSalesSettings{}.maxRows);
            EXPECT_EQ(settings.filterVolume, 0);
        } else {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            // 500 belongs to the one accepted case; another accepted row would need its own
            // expected value.
            EXPECT_EQ(settings.filterVolume, 500);
        }
    }
}
