#include "shell/frame/framecommands.h"

#include <algorithm>

#include "resources/icons/icons.h"

namespace kh {

CFrameCommands::CFrameCommands(const CWindowKinds& windows, const CChartObjectKinds& tools)
{
    for (const sWindowKind& kind : windows.All())
        if (kind.command)
            m_kinds.push_back({kind.command, kind.ui});
    for (const res::sKindCommand& tool : tools.Commands())
        if (!KindUi(tool.command))
            m_kinds.push_back(tool);
}

const res::sCommandUi* CFrameCommands::KindUi(uint32_t command) const
{
    auto it = std::find_if(m_kinds.begin(), m_kinds.end(), [command](const res::sKindCommand& k) { return k.command == command; });
    return it != m_kinds.end() ? &it->ui : nullptr;
}

QString CFrameCommands::Label(uint32_t command) const
{
    const res::sCommandUi* ui = KindUi(command);
    return ui ? res::CommandLabel(*ui) : res::CommandLabel(command);
}

QIcon CFrameCommands::Icon(uint32_t command) const
{
    const res::sCommandUi* ui = KindUi(command);
    return ui ? (ui->icon ? icons::Picture(ui->icon, ui->themeIcon) : QIcon()) : icons::ForCommand(command);
}

QString CFrameCommands::IconName(uint32_t command) const
{
    const res::sCommandUi* ui = KindUi(command);
    return ui ? QString::fromLatin1(ui->icon) : icons::NameOfCommand(command);
}

std::vector<uint32_t> CFrameCommands::ChartCommands() const
{
    std::vector<uint32_t> commands;
    const auto add = [&commands](uint32_t id) {
        if (id && std::find(commands.begin(), commands.end(), id) == commands.end())
            commands.push_back(id);
    };
    for (uint32_t id : res::CommandsWithChart())
        add(id);
    for (const res::sKindCommand& k : m_kinds)
        if (k.ui.enable == res::eEnable::WithChart)
            add(k.command);
    return commands;
}

} // namespace kh
