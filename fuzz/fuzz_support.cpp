#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/kit/helpers.h"
#include "platform/keyring.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

namespace kh::fuzz {

namespace {

std::unique_ptr<QTemporaryDir> g_root;
QString g_folder;

void DropMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Warnings about damaged input are the point of every input: only fatal ones are kept.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::abort();
    }
}

} // namespace

void Init(int* argc, char*** argv)
{
    // Targets over widgets made their application first.
    if (!QCoreApplication::instance())
        static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(DropMessage);
    InitCrc32Table();
    // Boxes answer at once, as a user who clicks the first button.
    SetMessageBoxPresenter([](void*, const MessageBoxCall& call) { return DefaultAnswer(call.type); });
    static keyring::KeyringRecorder keyring;
    // KH_FUZZ_SCRATCH names the folder to work under (the fuzz script's own); else memory.
    QString base = qEnvironmentVariable("KH_FUZZ_SCRATCH");
    if (base.isEmpty())
        base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QDir().mkpath(base);
    g_root = std::make_unique<QTemporaryDir>(base + QStringLiteral("/kh-fuzz-XXXXXX"));
    if (!g_root->isValid()) {
        std::fprintf(stderr, "fuzz: no scratch folder under %s\n", qPrintable(base));
        std::abort();
    }
    g_folder = g_root->path() + QStringLiteral("/data/");
    reg::Store::Instance().SetFile(g_root->path() + QStringLiteral("/registry.reg"));
}

QString FreshFolder()
{
    // Without Init there is no scratch folder, and an empty path would mean the current one.
    if (g_folder.isEmpty()) {
        std::fprintf(stderr, "fuzz: FreshFolder before Init\n");
        std::abort();
    }
    QDir(g_folder).removeRecursively();
    QDir().mkpath(g_folder);
    return g_folder;
}

QString FolderWithInput(const char* name, const uint8_t* data, size_t size)
{
    const QString folder = FreshFolder();
    WriteFile(folder + QLatin1String(name), data, size);
    return folder;
}

QString CopyFolder(const QString& folder)
{
    const QString copy = folder + QStringLiteral("copy/");
    QDir().mkpath(copy);
    return copy;
}

void WriteFile(const QString& path, const uint8_t* data, size_t size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    WriteFile(path, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

void Check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    std::abort();
}

} // namespace kh::fuzz
