/*
 * Holds the decisions behind chart commands as free functions that keep no state between calls.
 * Typed text becomes a symbol and period, command ids become cross-hair modes or tool choices, and
 * bar positions become scroll offsets. A result that may not exist comes back as an empty
 * optional, a cleared valid flag, a zero command or an empty string, so callers must check before
 * acting.
 */
#include "chart/view/chartcommands.h"

#include <array>
#include <optional>
#include <utility>

#include "chart/model/chartservices.h"
#include "core/kit/helpers.h"

namespace kh::chartcmd {

sTypedSymbol ParseTypedSymbol(const QString& text)
{
    // The box keeps at most 31 characters.
    const QString t = text.left(31);
    // "EURUSD, 60" gives symbol EURUSD and period 60; with no comma, or nothing after it, the
    // period keeps the struct's default.
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    sTypedSymbol out;
    out.symbol = (comma < 0 ? t : t.left(comma)).trimmed();
    const QString period = comma < 0 ? QString() : t.mid(comma + 1).trimmed();
    if (period.isEmpty())
        return out;
    // Latin or Cyrillic initials, upper case only.
    switch (period.at(0).unicode()) {
    case u'D':
    case u'\u0414': out.period = 1440; return out;
    case u'M':
    case u'\u041C': out.period = 40320; return out;
    case u'Q':
    case u'\u041A': out.period = 120960; return out;
    case u'W':
    case u'\u041D': out.period = 10080; return out;
    default: break;
    }
    // Otherwise a whole number of minutes (0 keeps the period); any other text is no period.
    const std::optional<int64_t> minutes = ParseWholeNumber(period);
    if (!minutes || *minutes < 0 || *minutes > kMaxTypedMinutes)
        out.valid = false;
    else
        out.period = int(*minutes);
    return out;
}

double ZoomInWidth(double width)
{
    // The comparison is strict, so a width already on a step moves on: 8 becomes 12, while 50 or
    // more comes back unchanged.
    for (double s : {2.0, 4.0, 8.0, 12.0, 20.0, 30.0, 40.0, 50.0})
        if (s > width)
            return s;
    return width;
}

double ZoomOutWidth(double width)
{
    if (width <= 2)
        return 1;
    for (double s : {50.0, 40.0, 30.0, 20.0, 12.0, 8.0, 4.0, 2.0})
        if (s < width)
            return s;
    return 1;
}

namespace {
// A command's position here is its mode number, so reordering the entries changes what a mode
// means.
constexpr std::array<uint32_t, 5> kCrossCommands = {kCrossNone, kCrossMarkers, kCrossMarkersOnly, kCrossOnly, kCrossVertical};
}

std::optional<int> CrossModeOfCommand(uint32_t command)
{
    for (size_t i = 0; i < kCrossCommands.size(); ++i)
        if (kCrossCommands[i] == command)
            return int(i);
    return std::nullopt;
}

uint32_t CommandOfCrossMode(int mode) { return mode >= 0 && mode < 5 ? kCrossCommands[size_t(mode)] : 0; }

std::optional<sToolChoice> ToolOfCommand(const IChartObjectFactory& factory, uint32_t command)
{
    if (command == kDeselectTool)
        return sToolChoice{0, 0};
    // Each tool kind states its command and cursor; the factory knows the kinds.
    if (const auto tool = factory.ToolOfCommand(command))
        return sToolChoice{tool->kind, tool->cursor};
    return std::nullopt;
}

std::optional<int> GoToOffset(int index, int count, int capacity)
{
    // With 1000 bars and capacity 100, index 500 gives 50 + 500 - 1000 + 1 = -449, index 10 gives
    // -900, and index 980 gives no offset because fewer than 50 bars follow it.
    const int half = capacity / 2;
    if (count - index - 1 < half)
        return std::nullopt;
    return index < half ? capacity - count : half + index - count + 1;
}

int CropOffset(int index, int capacity) { return index - capacity + (capacity > index ? 1 : 0); }

QString ExportFileName(const QString& seriesName, const QString& extension)
{
    QString name = seriesName;
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    // Tested after the replacement, so "/" has become "_" and passes, while a blank name gives an
    // empty result.
    if (name.trimmed().isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {};
    return name + extension;
}

} // namespace kh::chartcmd
