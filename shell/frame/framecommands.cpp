/*
 * Gathers the command entries of the frame, the chart, the window kinds and the drawing tools into
 * one list when constructed, and answers lookups from it. The constructor notes clashes, drops
 * repeated ids and picks the commands that depend on a chart. Label, Icon and IconName go through
 * Find, while NeverEnabled and Accelerators scan the list afresh on each call.
 */
#include "shell/frame/framecommands.h"

#include <algorithm>

#include "resources/chartcommandlist.h"
#include "resources/icons/icons.h"

namespace kh {

CFrameCommands::CFrameCommands(const CWindowKinds& windows, const CChartObjectKinds& tools)
{
    // The order of appending decides who keeps a shared id: frame, chart, window kinds, then
    // tools.
    std::vector<res::sCommand> all(res::FrameCommands().begin(), res::FrameCommands().end());
    all.insert(all.end(), chartcmd::Commands().begin(), chartcmd::Commands().end());
    for (const sWindowKind& kind : windows.All())
        if (kind.command)
            all.push_back({kind.command, kind.ui});
    const std::vector<res::sCommand> toolCommands = tools.Commands();
    all.insert(all.end(), toolCommands.begin(), toolCommands.end());

    // Checked on the full list, since the filtering below removes the repeated ids it has to
    // report.
    m_clashes = res::CommandClashes(all);
    for (const sWindowKind& kind : windows.Refused())
        m_clashes.push_back(QStringLiteral("the window kind \"%1\" (command %2, page section %3) was refused: its command "
                                           "or page section is taken")
                                .arg(kind.name)
                                .arg(kind.command)
                                .arg(kind.section));

    // Find searches the list as it grows, so a second entry with the same id is skipped.
    for (const res::sCommand& c : all)
        if (!Find(c.id))
            m_commands.push_back(c);
    // Grey without a chart: what says so, but of the chart's own commands only those with a
    // button (the others are the chart's menus').
    const auto chartCommands = chartcmd::Commands();
    for (const res::sCommand& c : m_commands) {
        // Matched by id alone, so a frame entry that shares an id with a chart command counts as
        // the chart's own here.
        const bool chartOwn = std::any_of(chartCommands.begin(), chartCommands.end(),
                                          [&c](const res::sCommand& own) { return own.id == c.id; });
        if (c.ui.enable == res::eEnable::WithChart && (!chartOwn || c.ui.toolbar.group != res::eGroup::None))
            m_chartCommands.push_back(c.id);
    }
}

const res::sCommand* CFrameCommands::Find(uint32_t command) const
{
    auto it = std::find_if(m_commands.begin(), m_commands.end(), [command](const res::sCommand& c) { return c.id == command; });
    // Points into m_commands, which only the constructor fills; the pointer must not outlive this
    // object.
    return it != m_commands.end() ? &*it : nullptr;
}

QString CFrameCommands::Label(uint32_t command) const
{
    const res::sCommand* c = Find(command);
    return c ? res::CommandLabel(c->ui) : QString();
}

QIcon CFrameCommands::Icon(uint32_t command) const
{
    const res::sCommand* c = Find(command);
    return c && c->ui.icon ? icons::Picture(c->ui.icon, c->ui.themeIcon) : QIcon();
}

QString CFrameCommands::IconName(uint32_t command) const
{
    const res::sCommand* c = Find(command);
    // An entry without a picture needs no test here, as fromLatin1 turns a null pointer into a
    // null string.
    return c ? QString::fromLatin1(c->ui.icon) : QString();
}

std::vector<uint32_t> CFrameCommands::NeverEnabled() const
{
    std::vector<uint32_t> commands;
    for (const res::sCommand& c : m_commands)
        if (c.ui.enable == res::eEnable::Never)
            commands.push_back(c.id);
    return commands;
}

std::vector<std::pair<QString, uint32_t>> CFrameCommands::Accelerators() const
{
    std::vector<std::pair<QString, uint32_t>> keys;
    for (const res::sCommand& c : m_commands)
        if (c.ui.key)
            keys.emplace_back(QString::fromLatin1(c.ui.key), c.id);
    return keys;
}

} // namespace kh
