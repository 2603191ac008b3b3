// The trend line's sheet: its parameters (501: two anchors with time pickers, attach combos and
// prices, the extensions) and its appearance (500).

#include <cstddef>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>

#include "resources/resource.h"
#include "resources/sheetstrings.h"
#include "tools/kit/timepicker.h"
#include "tools/kit/toolsheet.h"
#include "tools/trend.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr uint32_t kParamDialog = 501, kAppearanceDialog = 500;

std::vector<sControl> TrendParams(const CKitTool& tool)
{
    const int digits = tool.GetDigits();
    return {
        {.kind = eCtl::Heading, .id = 1529},
        {.kind = eCtl::Float, .id = 1367, .offset = offsetof(sTrendParam, price1), .label = res::IDC_LABEL + 0, .decimals = digits},
        {.kind = eCtl::Heading, .id = 1530},
        {.kind = eCtl::Float, .id = 1370, .offset = offsetof(sTrendParam, price2), .label = res::IDC_LABEL + 0, .decimals = digits},
        {.kind = eCtl::Check, .id = 1371, .offset = offsetof(sTrendParam, extendLeft)},
        {.kind = eCtl::Check, .id = 1372, .offset = offsetof(sTrendParam, extendRight)},
    };
}

std::vector<sControl> TrendAppearance(const CKitTool&) { return ToolLineControls(false); }

// The pickers and attach combos beside each anchor's price; "No" enables the price.
void ExtendTrend(CToolSheet& sheet)
{
    auto& tool = static_cast<CToolTrend&>(sheet.Tool());
    CToolBlockPage* page = sheet.Parameters();
    QGridLayout* grid = page->Grid();
    struct Anchor {
        int picker, combo, price;
    };
    const Anchor anchors[] = {{1366, 1616, 1367}, {1369, 1617, 1370}};
    std::vector<std::pair<QDateTimeEdit*, QComboBox*>> made;
    for (int n = 1; n <= 2; ++n) {
        const Anchor& a = anchors[n - 1];
        auto* picker = MakeLocalTimePicker(page, a.picker, tool.Time(n));
        auto* combo = new QComboBox(page);
        Name(combo, a.combo);
        combo->addItems({QStringLiteral("No"), QStringLiteral("High"), QStringLiteral("Low")});
        const int attach = tool.Attach(n);
        combo->setCurrentIndex(attach == 1 || attach == 2 ? attach : 0);
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(SheetText(kParamDialog, res::IDC_LABEL + n), page), row, 0);
        grid->addWidget(picker, row, 1);
        grid->addWidget(new QLabel(SheetText(kParamDialog, res::IDC_LABEL + 3), page), row + 1, 0);
        grid->addWidget(combo, row + 1, 1);
        QWidget* price = page->Table().Control(a.price);
        const auto enable = [price, combo] {
            if (price)
                price->setEnabled(combo->currentIndex() == 0);
        };
        enable();
        QObject::connect(combo, &QComboBox::currentIndexChanged, page, [page, enable] {
            enable();
            page->SetChanged();
        });
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, page, [page] { page->SetChanged(); });
        made.push_back({picker, combo});
    }
    page->OnStore([&tool, made](std::span<uint8_t> block) {
        sTrendParam p;
        std::memcpy(&p, block.data(), sizeof p);
        p.time1 = PickedTime(made[0].first);
        p.time2 = PickedTime(made[1].first);
        std::memcpy(block.data(), &p, sizeof p);
        // "No" is stored as -1.
        for (int n = 1; n <= 2; ++n) {
            const int i = made[size_t(n - 1)].second->currentIndex();
            tool.SetAttach(n, i == 0 ? -1 : i);
        }
    });
}

bool OpenTrendSheet(const sSheetRequest& request)
{
    return RunToolSheet(request, {.paramDialog = kParamDialog, .params = TrendParams, .appearanceDialog = kAppearanceDialog,
                                  .appearance = TrendAppearance, .extend = ExtendTrend});
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolTrend::kTypeId, kh::OpenTrendSheet);
