#pragma once
// What the benchmarks over the main window share: settings and data in folders of the run alone,
// offscreen, and the main frame of a profile logged in to the local quote server.

#include <memory>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/quoteserver_support.h"
#include "core/app/appcore.h"
#include "core/catalogue/symbolinfo.h"
#include "platform/datafolder.h"
#include "shell/mainframe.h"

namespace kh::bench {

// Before the application object is made.
inline void UseScratchHome(const QTemporaryDir& home)
{
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The frame of `profile`, its only server 127.0.0.1:`port`, logging in, shown at 1920 x 1080;
// null with the benchmark skipped when it does not start.
inline std::unique_ptr<CMainFrame> StartFrame(benchmark::State& state, const QString& profile, uint16_t port)
{
    WriteServerList(DataFolderPath(profile), port);
    auto frame = std::make_unique<CMainFrame>(profile);
    if (!frame->OnCreate()) {
        state.SkipWithError("the main frame did not start");
        return nullptr;
    }
    frame->Core()->DataFeed()->LoginFlow().SetLogin(QStringLiteral("bench"), QStringLiteral("bench"));
    frame->Core()->DataFeed()->LoginFlow().SetPasswordReady(true);
    frame->resize(1920, 1080);
    frame->show();
    return frame;
}

// The first `count` symbols of the server's catalogue once it arrived; empty with the benchmark
// skipped when it does not.
inline QStringList CatalogueNames(benchmark::State& state, CMainFrame& frame, int count)
{
    CSymbolInfoBank& catalogue = frame.Core()->SymbolInfo();
    if (!WaitFor([&] { return catalogue.GetCount() >= count; }, 120'000)) {
        state.SkipWithError("the catalogue did not arrive");
        return {};
    }
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << catalogue.GetAt(i)->GetSymbolName();
    return names;
}

} // namespace kh::bench
