// kh-kill-driver FOLDER REGISTRY PORT: the application core as the terminal runs it, without a
// window, against the quote server on PORT: it logs in, keeps histories of the streamed
// symbols live and notes a heartbeat in the settings every 50 ms, so every store is being
// written all the time. It prints "taken" once it holds the folder and waits for a line on its
// input before it starts, prints "started" once its histories are open and runs until it is
// killed (the kill test does) or a minute has passed.

#include <csignal>
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include "core/app/appcore.h"
#include "core/app/corehost.h"
#include "platform/keyring.h"
#include "platform/registry.h"

using namespace kh;

namespace {

const QString kAppKey = QStringLiteral("Software\\Kavel Group\\Corvane4");
// The symbols the quote server streams in blast mode.
const char* const kSymbols[] = {"EURUSD", "GBPUSD", "USDJPY", "USDCHF", "AUDUSD", "USDCAD", "NZDUSD", "EURGBP"};
constexpr int32_t kPeriods[] = {-3, -10, 1, 5};

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: kh-kill-driver FOLDER REGISTRY PORT\n");
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // No desktop keyring here: secrets stay in memory.
    keyring::KeyringRecorder keyring;
    reg::Store& settings = reg::Store::Instance();
    settings.SetFile(QString::fromLocal8Bit(argv[2]));
    settings.SetWriteDelay(200);  // as the program writes its settings
    auto feedKey = reg::Key::Create(kAppKey + QStringLiteral("\\DataFeed"));
    feedKey->SetDword(QStringLiteral("PS_Manual"), 1);
    feedKey->SetString(QStringLiteral("PS_Address"), QStringLiteral("127.0.0.1"));
    feedKey->SetDword(QStringLiteral("PS_Port"), QString::fromLatin1(argv[3]).toUInt());

    CQuietCoreHost host(folder);
    CAppCore core(host, kAppKey);
    if (!core.TakeDataFolder())
        return kSecondCopyExitCode;
    // The folder as the start left it, before anything writes: the test looks, then says "go".
    std::printf("taken\n");
    std::fflush(stdout);
    char go[8] = {};
    if (!std::fgets(go, sizeof go, stdin))
        return 4;
    sFeedTiming timing;
    timing.reconnectDelayMs = 20;
    core.Start(timing);
    core.DataFeed()->LoginFlow().SetLogin(QStringLiteral("killtest"), QStringLiteral("killtest"));
    core.DataFeed()->LoginFlow().SetPasswordReady(true);
    for (const char* name : kSymbols)
        for (int32_t period : kPeriods)
            core.FindOrCreateHistory(QString::fromLatin1(name), period, 0);
    std::printf("started\n");
    std::fflush(stdout);

    uint32_t beat = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (auto key = reg::Key::Open(kAppKey))
            key->SetDword(QStringLiteral("KillTestHeartbeat"), ++beat);
    });
    heartbeat.start(50);
    QTimer::singleShot(60'000, &app, &QCoreApplication::quit);
    app.exec();
    core.Shutdown();
    return 0;
}
