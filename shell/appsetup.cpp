#include "shell/appsetup.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

#include <QApplication>
#include <QWidget>
#include <QFont>

#include "platform/prefault.h"
#include "platform/registry.h"
#include "resources/icons/icons.h"

namespace kh {

QIcon CCachedStandardIcons::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // Pictures asked for by every menu bar, tool bar and MDI window when it is made are our own:
    // the style's come from PNG files, and the first image read loads the image plugins on the
    // way to the first window. Right to left the horizontal chevron points the other way: the style's.
    const bool leftToRight = (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::LeftToRight;
    if (icon == SP_ToolBarHorizontalExtensionButton && leftToRight)
        return icons::Named(QStringLiteral("toolbar-extension-horizontal"));
    if (icon == SP_ToolBarVerticalExtensionButton)
        return icons::Named(QStringLiteral("toolbar-extension-vertical"));
    if (icon == SP_TitleBarMaxButton)
        return icons::Named(QStringLiteral("window-maximize"));
    // An option can change the look (a palette, a state): those are made each time.
    if (option)
        return QProxyStyle::standardIcon(icon, option, widget);
    auto it = m_icons.find(icon);
    if (it == m_icons.end())
        it = m_icons.emplace(icon, QProxyStyle::standardIcon(icon, nullptr, widget)).first;
    return it->second;
}

void TuneAllocator()
{
    // Start-up fills most of its memory fresh: the histories, their styled series and the
    // indicators' lines, read and worked out by the recalculation pool while the main thread
    // builds the windows. Every fresh 4 KiB page costs a fault, and on a virtual machine a fault
    // costs microseconds; a huge page is one fault for 512 of them.
    //
    // One heap for every thread, so that the pool's blocks land on the huge pages too. The pool
    // allocates a few large blocks per job; a heap of its own bought it nothing.
    mallopt(M_ARENA_MAX, 1);
    // The heap grows 32 MiB a step (room for what a page of thirty charts fills at start), and
    // a trim keeps that much: at most 32 MiB free at its top stays mapped. Pages never touched
    // take no memory.
    constexpr int kHeapStep = 32 << 20;
    mallopt(M_TOP_PAD, kHeapStep);
    // Setting these fixes the thresholds glibc would raise as large blocks are freed, so they
    // are set where that would take them for series of a million bars: working arrays keep
    // coming from the heap, not from fresh mappings that fault on every use.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    // The first step is taken now, and huge pages asked for on it: where the system gives them
    // only on request, that is what start-up fills. Where it gives none the hint does nothing.
    // The block is volatile, or the compiler drops the malloc and free pair.
    char* const before = static_cast<char*>(sbrk(0));
    void* volatile block = malloc(2 << 20);
    free(block);
    char* const after = static_cast<char*>(sbrk(0));
    if (before != reinterpret_cast<char*>(-1) && after > before)
        AdviseWholePages(before, size_t(after - before), MADV_HUGEPAGE);
}

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("KavelHalvora"));
    QApplication::setWindowIcon(icons::Program());
    QApplication::setStyle(new CCachedStandardIcons(QApplication::style()->name()));
    // The chart's price strip is sized for a narrow face: fontconfig's usual stand-in for
    // "Segoe UI" is much wider and cuts prices off at the left; Liberation Sans keeps its width.
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // Settings are written in batches, shortly after a change and at the end.
    reg::Store::Instance().SetWriteDelay(200);
}

} // namespace kh
