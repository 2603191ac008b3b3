// The updater: which server names become file names, where the release's files are looked
// up, how far a partly loaded file has come, which parts are written, and the whole road
// against the local quote server down to the updater program's start.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>

#include "core/app/appcore.h"
#include "core/kit/helpers.h"
#include "core/update/updatefiles.h"
#include "core/update/updater.h"
#include "platform/msgbox.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// Each byte depends only on its index and the seed, so a shorter pattern is a prefix of a longer
// one with the same seed. The i / 251 term breaks the 256-byte cycle of i * 31, so a block written
// at a wrong offset shows up in a comparison.
QByteArray Pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed * 7 + i / 251) & 0xFF);
    return b;
}

// Runs the UI thread's events: the boxes the updater posted have been answered.
void Settle()
{
    // Handling one event may post the next, so a single pass could leave a box unanswered. Twenty
    // rounds work through such chains without waiting on a timer.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Creates the missing parent folders and replaces an existing file. A failed open or a short write
// gives false, which callers turn into a test failure.
bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A negative n takes the whole array, otherwise the first n bytes count: Crc(content, 8192) is
// what a request resuming at 8192 has to carry. n must not exceed the array's size.
uint32_t Crc(const QByteArray& b, qsizetype n = -1)
{
    return ComputeCrc32(b.constData(), size_t(n < 0 ? b.size() : n));
}

// Size and CRC come from the content, so the record describes a file that can really be completed.
// The zeroed record ends a name shorter than its field with a NUL, which strncpy alone would not
// add to a name that fills it.
sUpdateFileRecord FileRecord(const char* name, const QByteArray& content)
{
    sUpdateFileRecord r{};
    std::strncpy(r.name, name, sizeof r.name);
    r.crc = Crc(content);
    r.size = uint32_t(content.size());
    return r;
}

// Builds the header alone. The payload goes to OnFilePart separately, so a test can announce a
// length that has nothing to do with the bytes it holds.
sUpdatePartHead PartHead(const char* name, uint32_t offset, uint32_t length, bool last)
{
    sUpdatePartHead h{};
    std::strncpy(h.name, name, sizeof h.name);
    h.offset = offset;
    h.length = length;
    h.last = last ? 1 : 0;
    return h;
}

// Update requests, recorded; everything else goes on to the real feed when there is one.
struct RecordingRequests : IFeedRequests {
    struct Request {
        QString name;
        uint32_t present, crc;
    };
    // Not owned. Stays null in the tests that call the updater directly; the end-to-end test sets
    // it once the core has created its feed, and before the core starts.
    CDataFeed* feed = nullptr;
    std::vector<Request> updates;

    bool SendTimeStamp(FILETIME now) override { return feed && feed->SendTimeStamp(now); }
    bool SendSubscribeSymbol(const QString& n) override { return feed && feed->SendSubscribeSymbol(n); }
    bool SendExchangesRequest(int32_t stamp) override { return feed && feed->SendExchangesRequest(stamp); }
    bool SendSymbolsRequest() override { return feed && feed->SendSymbolsRequest(); }
    bool SendServerListRequest(uint16_t language) override { return feed && feed->SendServerListRequest(language); }
    bool SendUnsubscribeSymbol(const QString& n) override { return feed && feed->SendUnsubscribeSymbol(n); }
    bool SendUpdateRequest(uint32_t present, uint32_t crc, const QString& name) override
    {
        updates.push_back({name, present, crc});
        // Without a feed the request still counts as sent, unlike the other requests, which give
        // false. The updater then waits for parts, and the test plays the server by calling
        // OnFilePart itself.
        return !feed || feed->SendUpdateRequest(present, crc, name);
    }
};

// The dialog as the updater drives it, as text lines.
struct RecordingView : IUpdateView {
    // Progress is kept out of this list, so that back() names the last step of the dialog however
    // many parts were loaded.
    std::vector<std::string> calls;
    std::vector<sUpdateProgress> progress;
    // Runs inside the updater's own progress call, which lets a test act at an exact point of the
    // download, such as cancelling after a given part.
    std::function<void(const sUpdateProgress&)> onProgress;

    void OpenUpdateDialog() override { calls.push_back("open"); }
    void ShowUpdateFile(int row, const QString& name, uint32_t size, uint64_t total) override
    {
        // The cast makes the argument match %llu, since uint64_t is not unsigned long long on
        // every platform.
        calls.push_back(QString::asprintf("row %d %s %u total %llu", row, qPrintable(name), size,
                                          static_cast<unsigned long long>(total))
                            .toStdString());
    }
    void ShowUpdateProgress(const sUpdateProgress& p) override
    {
        progress.push_back(p);
        if (onProgress)
            onProgress(p);
    }
    void ResetFileProgress() override { calls.push_back("next file"); }
    void CloseUpdateDialog() override { calls.push_back("close"); }
    // Recorded differently from "close", so tests can tell an accepted update, which ends the
    // program, from a cancelled, failed or declined one.
    void CloseForUpdate() override { calls.push_back("close program"); }
};

// A stand-in updater program: notes its working directory and arguments in `note`.
bool MakeStandIn(const QString& path, const QString& note)
{
    // The braces send pwd and the arguments through one redirection: the first line is the working
    // directory, then one line follows per argument. The note's path stands in single quotes and
    // so must not contain one.
    const QByteArray script = "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + note.toUtf8() + "'\n";
    // The execute permission is needed for the script to be started as a program; writing the file
    // does not give it.
    return Write(path, script)
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(UpdateFiles, OnlyPlainNamesBecomeFileNames)
{
    struct Case {
        QString name;
        bool plain;
    };
    // Both kinds of slash are refused, whatever separator the platform uses. One leading dot is
    // fine but two are not, even in "..evil", and control characters fail both below the space and
    // at U+007F and U+0085, while other letters beyond ASCII pass.
    const Case cases[] = {
        {QStringLiteral("KavelUpdater.exe"), true},
        {QStringLiteral("LNG_DE.dll"), true},
        {QStringLiteral("Caf\u00E9 notes.txt"), true},
        {QStringLiteral(".hidden"), true},
        {QString(), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("..evil"), false},
        {QStringLiteral("../evil.txt"), false},
        {QStringLiteral("..\\evil.txt"), false},
        {QStringLiteral("sub/file.txt"), false},
        {QStringLiteral("sub\\file.txt"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("del\u007F"), false},
        {QStringLiteral("c1\u0085"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(update::IsPlainFileName(c.name), c.plain) << c.name.toStdString();
}

TEST(UpdateFiles, ProgramFilesLiveInTheProgramFolderOthersInTheDataFolder)
{
    // Both folders end in a slash, and the expected paths are simply folder plus name.
    const QString program = QStringLiteral("/opt/kavel/"), data = QStringLiteral("/home/u/data/");
    const std::pair<const char*, QString> cases[] = {
        {"KavelUpdater.exe", program + QStringLiteral("KavelUpdater.exe")},
        {"LNG_DE.dll", program + QStringLiteral("LNG_DE.dll")},
        {"readme.txt", data + QStringLiteral("readme.txt")},
        {"SETUP.EXE", data + QStringLiteral("SETUP.EXE")},  // exactly "exe", case and all
        {"exe", program + QStringLiteral("exe")},
        {"x.dlL", data + QStringLiteral("x.dlL")},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(update::InstalledPath(QString::fromLatin1(name), program, data), path) << name;
}

TEST(UpdateFiles, WhatDiffersAndWhereAPartlyLoadedFileGoesOn)
{
    TempEnv env;
    const QString dir = env.Root() + u'/';
    // 10000 bytes are two whole blocks of 4096 (8192) and a rest of 1808. The files below sit at a
    // block's edge: 4096 bytes are exactly one block, 4095 are none.
    const QByteArray content = Pattern(10000, 1);
    ASSERT_TRUE(Write(dir + QStringLiteral("a.bin"), content));
    ASSERT_TRUE(Write(dir + QStringLiteral("block.bin"), content.left(4096)));
    ASSERT_TRUE(Write(dir + QStringLiteral("small.bin"), content.left(4095)));
    ASSERT_TRUE(Write(dir + QStringLiteral("empty.bin"), {}));

    EXPECT_FALSE(update::FileDiffers(dir + QStringLiteral("a.bin"), Crc(content)));
    EXPECT_TRUE(update::FileDiffers(dir + QStringLiteral("a.bin"), Crc(content) ^ 1));
    // The CRC of no bytes is 0, so an announced CRC of 0 matches an empty file. A missing file
    // must still differ, or an empty file of the release would never be fetched.
    EXPECT_TRUE(update::FileDiffers(dir + QStringLiteral("missing.bin"), 0));
    EXPECT_FALSE(update::FileDiffers(dir + QStringLiteral("empty.bin"), 0));
    EXPECT_TRUE(update::FileDiffers(dir, 0)) << "a folder is no file of the release";

    struct Case {
        const char* file;
        uint32_t present, crc;
    };
    // Only whole blocks count as present, and the CRC covers just those. With none, both values
    // are 0 and the file is asked for from its start.
    const Case cases[] = {
        {"a.bin", 8192, Crc(content, 8192)},
        {"block.bin", 4096, Crc(content, 4096)},
        {"small.bin", 0, 0},
        {"empty.bin", 0, 0},
        {"missing.bin", 0, 0},
        {"link.bin", 0, 0},
    };
    // The link leads to a file that would resume at 8192 under its own name; expecting 0 shows
    // that the link itself is refused, not its content.
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("a.bin"), dir + QStringLiteral("link.bin")));
    for (const Case& c : cases) {
        const update::sResumePoint r = update::ResumePoint(dir + QString::fromLatin1(c.file));
        EXPECT_EQ(r.present, c.present) << c.file;
        EXPECT_EQ(r.crc, c.crc) << c.file;
    }
}

// What stands in a part's place that is no file of the updates folder (a pipe, a link to a file
// elsewhere) is never read on, waited on or written through: the download starts over in a file
// of its own.
TEST(Updater, APartsPlaceHeldByAPipeOrALinkStartsOverInAFileOfItsOwn)
{
    const QByteArray content = Pattern(10000, 5);
    // Each maker puts one obstacle at the part's path. An ASSERT inside a lambda leaves only the
    // lambda, so the test body goes on after a failure here.
    const std::function<void(const QString&, const QString&)> makers[] = {
        [](const QString& path, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); },
        [](const QString& path, const QString& outside) { ASSERT_TRUE(QFile::link(outside, path)); },
    };
    for (const auto& make : makers) {
        TempEnv env;
        const QString data = env.Root() + QStringLiteral("/data/");
        const QString part = data + QStringLiteral("Updates/data.bin");
        const QString outside = env.Root() + QStringLiteral("/outside.bin");
        // The outside file holds the right first 9000 bytes on purpose: if the link were followed,
        // the request would go on at 8192 instead of 0.
        ASSERT_TRUE(Write(outside, content.left(9000)));
        // The folder must exist first, since neither mkfifo nor a link creates missing parents.
        QDir().mkpath(data + QStringLiteral("Updates"));
        make(part, outside);
        RecordingRequests requests;
        RecordingView view;
        MessageBoxRecorder boxes;
        boxes.QueueAnswer(IDNO);
        CUpdater updater(data, env.Root() + QStringLiteral("/program/"), requests);
        updater.SetView(&view);
        const sUpdateFileRecord file = FileRecord("data.bin", content);
        // Opening a pipe for reading blocks while nobody writes to it, so the steps that could
        // touch the part run under this guard instead of hanging the whole test run.
        FinishesSoon("the download", [&] {
            updater.OnManifest(1, &file);
            updater.StartDownload();
            ASSERT_EQ(requests.updates.size(), 1u);
            EXPECT_EQ(requests.updates[0].present, 0u);
            // 6000 of 10000 bytes and not marked last, so the download stays unfinished and the
            // part file can be checked as it stands.
            updater.OnFilePart(PartHead("data.bin", 0, 6000, false), reinterpret_cast<const uint8_t*>(content.constData()));
        });
        // The link has been replaced by a regular file at the same path, and that file holds just
        // the part's bytes.
        EXPECT_FALSE(QFileInfo(part).isSymLink());
        EXPECT_EQ(ReadFile(part), content.left(6000));
        EXPECT_EQ(ReadFile(outside), content.left(9000)) << "nothing was written through the link";
    }
}

// Parts the server did not send for the request: each ends the download with the error box,
// and no byte is written for them.
TEST(Updater, APartIsWrittenOnlyForTheFileAskedForAtItsOffsetWithinItsSize)
{
    struct Case {
        const char* what;
        sUpdatePartHead head;
        bool taken;
    };
    const QByteArray content = Pattern(10000, 3);
    // The request goes on at 8192, yet a part from offset 0 is taken too, as the server may start
    // over. 8192 + 1808 is exactly 10000, and 1809 is one byte too many. In 32 bits 8192 +
    // 0xFFFFF000 wraps to 4096, which would look well within the size, so the sum has to be
    // checked without wrapping.
    const Case cases[] = {
        {"from the start", PartHead("data.bin", 0, 6000, false), true},
        {"from where the request went on", PartHead("data.bin", 8192, 1808, true), true},
        {"another file", PartHead("other.bin", 0, 100, false), false},
        {"a hostile name", PartHead("../data.bin", 0, 100, false), false},
        {"an offset not asked for", PartHead("data.bin", 4096, 100, false), false},
        {"past the announced size", PartHead("data.bin", 8192, 1809, true), false},
        {"wrapping past 4 GB", PartHead("data.bin", 8192, 0xFFFFF000u, false), false},
    };
    for (const Case& c : cases) {
        TempEnv env;
        const QString data = env.Root() + QStringLiteral("/data/");
        const QString updates = data + QStringLiteral("Updates/");
        ASSERT_TRUE(Write(updates + QStringLiteral("data.bin"), content.left(9000)));  // resumed at 8192
        RecordingRequests requests;
        RecordingView view;
        MessageBoxRecorder boxes;
        boxes.QueueAnswer(IDNO);  // the prompt after the last part
        CUpdater updater(data, env.Root() + QStringLiteral("/program/"), requests);
        updater.SetView(&view);

        // Nothing is asked for yet: a part is dropped without a word.
        const QByteArray payload(int(std::min<uint32_t>(c.head.length, 20000)), 'z');
        // The baseline for two checks: the early part below and, for the refused cases, the part
        // after the request must both leave these 9000 bytes as they are.
        const QByteArray before = ReadFile(updates + QStringLiteral("data.bin"));
        updater.OnFilePart(PartHead("data.bin", 0, 10, false), reinterpret_cast<const uint8_t*>(payload.constData()));
        EXPECT_EQ(ReadFile(updates + QStringLiteral("data.bin")), before) << c.what;

        const sUpdateFileRecord file = FileRecord("data.bin", content);
        // The manifest only lists the file; the request goes out with StartDownload. From here on
        // there is a file and an offset to hold a part against.
        updater.OnManifest(1, &file);
        updater.StartDownload();
        ASSERT_EQ(requests.updates.size(), 1u) << c.what;
        // Of the 9000 bytes present two whole blocks count, and the remaining 808 are loaded
        // again.
        EXPECT_EQ(requests.updates[0].present, 8192u) << c.what;
        EXPECT_EQ(requests.updates[0].crc, Crc(content, 8192)) << c.what;

        // Accepted parts carry the real bytes of their range, so the finished file also passes its
        // CRC. Refused ones carry only 'z', which would be seen at once if written.
        const QByteArray bytes = c.taken ? content.mid(int(c.head.offset), int(c.head.length)) : payload;
        updater.OnFilePart(c.head, reinterpret_cast<const uint8_t*>(bytes.constData()));
        const QByteArray after = ReadFile(updates + QStringLiteral("data.bin"));
        // The box has to wait for the event loop: a modal box inside OnFilePart would run events,
        // and with them further feed messages, in the middle of handling this one.
        EXPECT_TRUE(boxes.Calls().empty()) << "a box ran inside the feed message";
        Settle();
        if (c.taken) {
            // A part from offset 0 also cuts off what lay behind it: the 9000 bytes become 6000,
            // not 6000 new ones followed by 3000 old ones.
            EXPECT_EQ(after, content.left(int(c.head.offset + c.head.length))) << c.what;
            // The part that completes the file may bring up the question about updating, so boxes
            // are allowed here, but none with the caption of the error box.
            for (const MessageBoxCall& box : boxes.Calls())
                EXPECT_NE(box.caption, QStringLiteral("Charting Software")) << c.what;
        } else {
            EXPECT_EQ(after, before) << c.what;
            EXPECT_EQ(updater.GetState(), CUpdater::State::Over) << c.what;
            ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Error on updating software\r\nUpdating stoped")) << c.what;
            EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Charting Software")) << c.what;
            EXPECT_EQ(view.calls.back(), "close") << c.what;
        }
        // Taken from the updates folder, "../data.bin" would land in the data folder, and taken
        // from the data folder in the root above it. Neither place may have got a file.
        EXPECT_FALSE(QFile::exists(data + QStringLiteral("data.bin"))) << c.what;
        EXPECT_FALSE(QFile::exists(env.Root() + QStringLiteral("/data.bin"))) << c.what;
    }
}

TEST(Updater, ProgressCountsInSixtyFourBitsAndALastPartMustCompleteTheFile)
{
    // Two files of 3 GB listed; the progress of the first part does not overflow.
    RecordingRequests requests;
    RecordingView view;
    TempEnv env;
    CUpdater updater(env.Root() + QStringLiteral("/data/"), env.Root() + QStringLiteral("/program/"), requests);
    updater.SetView(&view);
    // The records are built from empty content and then given a size and CRC of their own, so no 3
    // GB file is needed. Neither file exists on disk, hence both are listed.
    sUpdateFileRecord files[2] = {FileRecord("a.bin", {}), FileRecord("b.bin", {})};
    files[0].size = files[1].size = 3000000000u;
    files[0].crc = files[1].crc = 1;
    updater.OnManifest(2, files);
    // Each row carries the running total. 6000000000 is beyond the 4294967295 a 32-bit number
    // holds; a 32-bit sum would show 1705032704.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"open", "row 0 a.bin 3000000000 total 3000000000",
                                                    "row 1 b.bin 3000000000 total 6000000000"}));
    // The same manifest again (a new connection) lists nothing twice.
    updater.OnManifest(2, files);
    EXPECT_EQ(updater.Rows().size(), 2u);
    EXPECT_EQ(updater.Total(), 6000000000u);
    updater.StartDownload();
    const QByteArray part = Pattern(61440, 1);
    // 61440 bytes are 15 whole blocks of 4096, so the next request goes on at exactly 61440, the
    // offset used for the last part further down.
    updater.OnFilePart(PartHead("a.bin", 0, 61440, false), reinterpret_cast<const uint8_t*>(part.constData()));
    ASSERT_EQ(view.progress.size(), 1u);
    // 61440 of 6000000000 bytes is about 0.001 %, shown as 0. The texts below must still give the
    // full byte counts.
    EXPECT_EQ(view.progress[0].totalPercent, 0);
    EXPECT_EQ(view.progress[0].totalText, QStringLiteral("Total: Loaded 0 % (61440 bytes of 6000000000 bytes)"));
    EXPECT_EQ(view.progress[0].fileText, QStringLiteral("a.bin: Total: Loaded 0 % (61440 bytes of 3000000000 bytes)"));

    // A last part that leaves the file short of its size (or off its CRC) fails the download.
    MessageBoxRecorder boxes;
    // The offset is the expected one and the length fits, so the refusal can only come from the
    // last mark: the file would end at 61450 of 3000000000 bytes.
    updater.OnFilePart(PartHead("a.bin", 61440, 10, true), reinterpret_cast<const uint8_t*>(part.constData()));
    // The state changes within the call, while the box appears only once events run, which is why
    // Settle stands between the two checks.
    EXPECT_EQ(updater.GetState(), CUpdater::State::Over);
    Settle();
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

// The whole road: the server offers a release; the core lists what differs, loads it into
// "Updates/", is interrupted, goes on where its whole blocks end, and starts the updater
// program from the program folder.
TEST(Updater, EndToEndAgainstTheQuoteServer)
{
    TempEnv env;
    // The offered folder is what the server hands out; program and data are what the client has
    // installed. The current directory of the second run holds a decoy updater with a note of its
    // own.
    const QString offered = env.Root() + QStringLiteral("/offered/");
    const QString program = env.Root() + QStringLiteral("/program/");
    const QString data = env.DataHome() + QStringLiteral("/Update/");
    const QString elsewhere = env.Root() + QStringLiteral("/cwd/");
    const QString note = env.Root() + QStringLiteral("/updater-ran.txt");
    const QString decoyNote = env.Root() + QStringLiteral("/decoy-ran.txt");

    const QByteArray same = Pattern(5000, 1), library = Pattern(7000, 2), big = Pattern(30000, 3), text = Pattern(300, 4);
    ASSERT_TRUE(Write(offered + QStringLiteral("Kavel.exe"), same));
    ASSERT_TRUE(Write(offered + QStringLiteral("LNG_DE.dll"), library));
    ASSERT_TRUE(Write(offered + QStringLiteral("big.dat"), big));
    ASSERT_TRUE(Write(offered + QStringLiteral("notes.txt"), text));
    // This file is offered under the name "../evil.txt", so the client must leave it out of its
    // list although its bytes are there to be fetched.
    ASSERT_TRUE(Write(offered + QStringLiteral("evil.txt"), "planted"));
    ASSERT_TRUE(Write(program + QStringLiteral("Kavel.exe"), same));          // up to date
    ASSERT_TRUE(Write(program + QStringLiteral("LNG_DE.dll"), library.left(10)));  // changed
    ASSERT_TRUE(Write(data + QStringLiteral("notes.txt"), text));             // up to date
    // big.dat is missing.
    ASSERT_TRUE(MakeStandIn(program + QStringLiteral("KavelUpdater.exe"), note));
    ASSERT_TRUE(MakeStandIn(elsewhere + QStringLiteral("KavelUpdater.exe"), decoyNote));

    ChildProcess server;
    QString why;
    // Parts of 5000 bytes: each request after a part goes back to the part's last whole block.
    const uint16_t port = server.StartQuoteServer({QStringLiteral("--updates"), offered, QStringLiteral("--update-name"),
                                                   QStringLiteral("evil.txt=../evil.txt"), QStringLiteral("--update-part-size"),
                                                   QStringLiteral("5000")},
                                                  &why);
    ASSERT_NE(port, 0) << why.toStdString();
    UseServer(port);
    sFeedTiming timing;
    timing.reconnectDelayMs = 20;

    // Of the five files offered only two are listed. Kavel.exe and notes.txt already match in
    // their folders, and the totals add up as 7000 and 7000 + 30000.
    const std::vector<std::string> listed = {"open", "row 0 LNG_DE.dll 7000 total 7000", "row 1 big.dat 30000 total 37000"};
    // The first run loads the library and two parts of big.dat, then the user cancels.
    {
        // The block ends the first core completely before the second run opens the same data
        // folder.
        TestCoreHost host(data);
        host.programFolder = program;
        // Declared before the core, which keeps using it, so it is destroyed after the core. The
        // feed exists only once the core is built, so it is joined afterwards, before Start can
        // send anything.
        RecordingRequests requests;
        CAppCore core(host, kTestAppKey, nullptr, &requests);
        requests.feed = core.DataFeed().get();
        RecordingView view;
        core.Updater().SetView(&view);
        ASSERT_TRUE(core.TakeDataFolder());
        core.Start(timing);
        ReadyLogin(*core.DataFeed());
        ASSERT_TRUE(WaitFor([&] { return view.calls.size() >= listed.size(); })) << "the manifest";
        EXPECT_EQ(view.calls, listed);
        EXPECT_FALSE(QFile::exists(data + QStringLiteral("../evil.txt")));

        // The first part of big.dat brings 5000 bytes, the next request goes back to 4096, and its
        // part ends at 9096, which is 30 % of 30000. Matching that text cancels after exactly two
        // parts.
        view.onProgress = [&](const sUpdateProgress& p) {
            if (p.fileText.startsWith(QStringLiteral("big.dat: Total: Loaded 30 % (9096 bytes")))
                core.Updater().Cancel();
        };
        core.Updater().StartDownload();
        ASSERT_TRUE(WaitFor([&] { return core.Updater().GetState() == CUpdater::State::Over; })) << "the cancel";
        EXPECT_EQ(ReadFile(data + QStringLiteral("Updates/LNG_DE.dll")), library);
        // The part is on disk before its progress is shown, and cancelling keeps it, so the next
        // run has something to go on from.
        EXPECT_EQ(ReadFile(data + QStringLiteral("Updates/big.dat")), big.left(9096));
        EXPECT_EQ(core.Updater().Loaded(), 7000u + 9096u);
        // Each file is asked for twice, at 0 and then at 4096, because a part of 5000 bytes leaves
        // one whole block. After the cancel no request for 8192 may follow.
        const std::vector<std::pair<QString, uint32_t>> asked = {
            {QStringLiteral("LNG_DE.dll"), 0}, {QStringLiteral("LNG_DE.dll"), 4096}, {QStringLiteral("big.dat"), 0},
            {QStringLiteral("big.dat"), 4096}};
        ASSERT_EQ(requests.updates.size(), asked.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(requests.updates[i].name, asked[i].first) << i;
            EXPECT_EQ(requests.updates[i].present, asked[i].second) << i;
        }
        EXPECT_EQ(view.calls.back(), "close");
        core.Shutdown();
    }
    EXPECT_EQ(ReadFile(program + QStringLiteral("LNG_DE.dll")), library.left(10)) << "the updater program installs, not the terminal";

    // The next run goes on: the library is there whole, big.dat from its last whole block.
    // The user agrees to update; the updater program of the program folder runs, not one in
    // the current directory.
    const QString oldCurrent = QDir::currentPath();
    // Makes the decoy the program that a bare name, looked up in the current directory, would
    // find.
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    {
        TestCoreHost host(data);
        host.programFolder = program;
        RecordingRequests requests;
        CAppCore core(host, kTestAppKey, nullptr, &requests);
        requests.feed = core.DataFeed().get();
        RecordingView view;
        core.Updater().SetView(&view);
        MessageBoxRecorder boxes;
        boxes.QueueAnswer(IDYES);
        ASSERT_TRUE(core.TakeDataFolder());
        core.Start(timing);
        ReadyLogin(*core.DataFeed());
        ASSERT_TRUE(WaitFor([&] { return view.calls.size() >= listed.size(); })) << "the manifest";
        EXPECT_EQ(view.calls, listed) << "the files are listed until the updater program installed them";
        core.Updater().StartDownload();
        ASSERT_TRUE(WaitFor([&] { return core.Updater().GetState() == CUpdater::State::Over; })) << "the download";
        // The library takes one request. big.dat goes on at 8192 and moves up 4096 at a time to
        // 28672, whose part reaches 30000. Only the first two requests are checked in detail, so
        // at least one more is asked for here.
        ASSERT_GE(requests.updates.size(), 3u);
        EXPECT_EQ(requests.updates[0].name, QStringLiteral("LNG_DE.dll"));
        // Although all 7000 bytes are there, the library is asked for again from its last whole
        // block; only the server's last part ends a file.
        EXPECT_EQ(requests.updates[0].present, 4096u);
        EXPECT_EQ(requests.updates[0].crc, Crc(library, 4096));
        EXPECT_EQ(requests.updates[1].name, QStringLiteral("big.dat"));
        EXPECT_EQ(requests.updates[1].present, 8192u);
        EXPECT_EQ(requests.updates[1].crc, Crc(big, 8192));
        EXPECT_EQ(core.Updater().Loaded(), 37000u) << "overlapping parts count once";
        EXPECT_EQ(ReadFile(data + QStringLiteral("Updates/big.dat")), big);
        EXPECT_EQ(ReadFile(data + QStringLiteral("Updates/LNG_DE.dll")), library);
        EXPECT_FALSE(QFile::exists(data + QStringLiteral("Updates/evil.txt")));

        // The download is over before its question appears, since the box is posted to the event
        // loop, so this needs a wait of its own.
        ASSERT_TRUE(WaitFor([&] { return !boxes.Calls().empty(); })) << "the question";
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("All files are loaded\nDo you want to update the software just now?"));
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Update Information"));
        EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_YESNO | MB_ICONINFORMATION));
        EXPECT_EQ(view.calls.back(), "close program");
        // The updater runs as a separate process, and its note may exist while still half written.
        // Two line ends mean that both the working directory and the one argument have arrived.
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(note) && ReadFile(note).count('\n') == 2; })) << "the updater program";
        // pwd prints the folder without a trailing slash, and with its links resolved when the
        // path inherited from the parent does not fit, so the expected path is brought to that
        // form.
        const QString dataNoSlash = QDir(data).canonicalPath();
        EXPECT_EQ(QString::fromUtf8(ReadFile(note)), dataNoSlash + u'\n' + program + u'\n');
        EXPECT_FALSE(QFile::exists(decoyNote));
        core.Shutdown();
    }
    // The current directory belongs to the whole process; left as it is, it would follow the later
    // tests into a temporary folder.
    QDir::setCurrent(oldCurrent);
}

TEST(Updater, DecliningThePromptKeepsTheProgramAndTheLoadedFiles)
{
    TempEnv env;
    const QString program = env.Root() + QStringLiteral("/program/");
    const QString data = env.Root() + QStringLiteral("/data/");
    const QString note = env.Root() + QStringLiteral("/updater-ran.txt");
    ASSERT_TRUE(MakeStandIn(program + QStringLiteral("KavelUpdater.exe"), note));
    RecordingRequests requests;
    RecordingView view;
    CUpdater updater(data, program, requests);
    updater.SetView(&view);
    const QByteArray content = Pattern(100, 9);
    // Nothing is installed under this name, so the file counts as different and gets listed. Its
    // 100 bytes fit into a single part that is both first and last.
    const sUpdateFileRecord file = FileRecord("readme.txt", content);
    updater.OnManifest(1, &file);
    updater.StartDownload();
    MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDNO);
    updater.OnFilePart(PartHead("readme.txt", 0, 100, true), reinterpret_cast<const uint8_t*>(content.constData()));
    Settle();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // "close" rather than "close program": after a No the dialog goes away and the terminal keeps
    // running.
    EXPECT_EQ(view.calls.back(), "close");
    EXPECT_EQ(ReadFile(data + QStringLiteral("Updates/readme.txt")), content);
    EXPECT_FALSE(QFile::exists(note));
    // Later manifests show nothing more this run.
    updater.OnManifest(1, &file);
    // The first manifest opened the dialog once; the same file offered again after the refusal
    // must not open it a second time.
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "open"), 1);
}
