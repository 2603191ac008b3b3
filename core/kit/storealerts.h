#pragma once
// What the user hears of saves that fail. Every file the program writes goes through the
// atomic-file layer, which reports each outcome here (the process's save observer), whichever
// thread wrote it. A store that cannot write is told once, naming the file and the system's
// reason in words, until a save of that store works again; a data folder that cannot be
// written is told once at start, and its stores say nothing more until a save there works.
// Boxes are posted and shown one at a time: what fails while one is open is told in the next.
//
// A store is a file directly in the data folder, or a sub-folder of it with all its files (the
// histories, the pages, the portfolios, ...), or, outside it, a file's folder.

#include <memory>

#include <QString>
#include <QStringList>

class QObject;

namespace kh {

struct sSaveOutcome;

class CStoreAlerts final {
public:
    // Boxes go over `owner`, posted to `context`'s thread (null: the application's). While it
    // lives it is the process's save observer (the one it replaced comes back when it goes). A
    // box still on its way when it goes is not shown.
    CStoreAlerts(void* owner, QObject* context, const QString& dataFolder);
    ~CStoreAlerts();
    CStoreAlerts(const CStoreAlerts&) = delete;
    CStoreAlerts& operator=(const CStoreAlerts&) = delete;

    // At start: the folders that cannot take a new file are told in one message.
    void CheckFolders(const QStringList& folders);

    // The texts of the boxes.
    static QString SaveFailedText(const QString& path, const QString& why);
    static QString FolderText(const QString& folder, const QString& why);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace kh
