// The sheet of VWAP: period, deviation multiplier and the two series (702), and the main and
// channel lines (703).

#include <cstring>

#include "indicators/volume/volumesheets.h"
#include "indicators/volume/vwap.h"

namespace kh {

namespace {

using res::IDC_LABEL;

constexpr sControl kVWAPParams[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sVWAPParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Double, .id = 1232, .offset = offsetof(sVWAPParam, deviations), .label = IDC_LABEL + 1, .decimals = 3},
    {.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 2},
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sVWAPParam, price), .label = 1265},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sVWAPParam, volume), .label = 1264},
};

// The multiplier is typed through a single-precision value; the reserved word stays 0.
void CorrectVWAP(std::span<uint8_t> block)
{
    sVWAPParam p;
    std::memcpy(&p, block.data(), sizeof p);
    p.deviations = double(float(p.deviations));
    p.reserved = 0;
    std::memcpy(block.data(), &p, sizeof p);
}

bool OpenVWAPSheet(const sSheetRequest& request)
{
    static const std::vector<sControl> look = TwoLineControls(0, 20);
    return RunIndicatorSheet(request, {.paramDialog = 702, .params = kVWAPParams, .appearanceDialog = 703,
                                       .appearance = look, .correct = CorrectVWAP});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CVWAP::kTypeId, kh::OpenVWAPSheet);
