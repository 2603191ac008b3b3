// The action block: its record at every version gate, the actions text, the re-arm schedule,
// one firing's effects and the new block's defaults.

#include "alerts/actioncontext.h"
#include "alerts/sound.h"
#include "platform/record.h"
#include "tests/alerts/recording_services.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace kh;
using namespace kh::alerts;
using kh::alerts::test::RecordingServices;

namespace {

// Port 587, SSL and the filled server differ from a new block's 25, 0 and empty text, so a record
// that was not read shows up. The password is left zeroed.
sMailSettings SampleMail()
{
    sMailSettings m{};
    SetFieldText(m.server, QStringLiteral("smtp.example.com"));
    SetFieldText(m.from, QStringLiteral("me@example.com"));
    SetFieldText(m.to, QStringLiteral("you@example.com"));
    SetFieldText(m.subject, QStringLiteral("Alert"));
    SetFieldText(m.login, QStringLiteral("me"));
    m.port = 587;
    m.useSSL = 1;
    return m;
}

// Action 2 and amount 3 differ from a new block's 0 and 1, which is how the version test tells a
// stored order from the default one. tradeVia is 1 in both and cannot tell them apart.
OrderRecord SampleOrder()
{
    OrderRecord o{};
    SetFieldText(o.portfolio, QStringLiteral("P1"));
    SetFieldText(o.security, QStringLiteral("EURUSD"));
    o.action = 2;
    o.type = 1;
    o.validity = 1;
    o.price = 1.25f;
    o.stopPrice = 1.2f;
    o.amount = 3;
    o.tradeVia = 1;
    return o;
}

// An action record as a file of `version` holds it.
QByteArray Record(int version, uint32_t flags, uint64_t nextRearm, uint32_t interval, uint32_t duration, const QString& sound)
{
    // Flags, mail and sound are in every version; the gates add the rest in file order. The two
    // neighbouring gates differ on purpose of the layout: version 57 holds a re-arm time but no
    // interval, which comes only after 57.
    RecordWriter w;
    w.U32(flags).Raw(SampleMail());
    if (version >= 48)
        w.Raw(SampleOrder());
    if (version >= 57)
        w.U64(nextRearm);
    if (version > 57)
        w.U32(interval);
    if (version >= 87)
        w.U32(duration);
    w.WideField(sound.toStdU16String(), 1024);
    return w.ToByteArray();
}

// Leftover bytes count as failure too, so a reader that skips a field its version holds is caught
// even when Read itself succeeds.
bool ReadRecord(AlertActionContext& c, const QByteArray& bytes, int version)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return c.Read(b, version) && b.atEnd();
}

// Write takes no version: whatever layout a block was read from, it has one output layout.
QByteArray WriteRecord(const AlertActionContext& c)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(c.Write(b));
    return b.data();
}

} // namespace

// Each version stores the same values, and the table tells which of them survive the read. The
// block is then written, read again as version 93 and written once more; equal bytes show that
// nothing is lost on the way.
TEST(ActionRecord, EachVersionGateReadsItsFieldsAndWritesTheNewestLayout)
{
    struct Case {
        int version;
        bool order;              // the stored order replaces the default one
        uint64_t nextRearm;      // read back
        uint32_t interval;       // seconds read back (stored value 5)
        uint32_t duration;       // read back (stored value 7)
    };
    // The stored interval is 5 throughout. Up to 57 the field is absent and the default 600
    // remains; at 60 it reads as 300, five times 60; from 76 on it reads as 5. The duration is 0
    // until version 87 stores it.
    const Case cases[] = {{47, false, 0, 600, 0},  {48, true, 0, 600, 0},  {57, true, 1234, 600, 0},
                          {60, true, 1234, 300, 0}, {76, true, 1234, 5, 0}, {86, true, 1234, 5, 0},
                          {87, true, 1234, 5, 7},   {93, true, 1234, 5, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordingServices services;
        AlertActionContext ctx(services);
        const QByteArray stored = Record(c.version, 0x7F, 1234, 5, 7, QStringLiteral("Sounds/a.wav"));
        ASSERT_TRUE(ReadRecord(ctx, stored, c.version));
        EXPECT_EQ(ctx.Flags(), 0x7Fu);
        EXPECT_EQ(FieldText(ctx.Settings().mail.server), QStringLiteral("smtp.example.com"));
        EXPECT_EQ(ctx.Settings().order.action, c.order ? 2u : 0u);
        EXPECT_EQ(ctx.Settings().order.amount, c.order ? 3.0f : 1.0f);
        EXPECT_EQ(ctx.Settings().order.tradeVia, 1u);
        EXPECT_EQ(ctx.NextRearm(), c.nextRearm);
        EXPECT_EQ(ctx.Settings().rearmInterval, c.interval);
        EXPECT_EQ(ctx.Settings().soundDuration, c.duration);
        // Read back with backslashes, as the record's readers always did.
        EXPECT_EQ(ctx.Settings().soundPath, QStringLiteral("Sounds\\a.wav"));

        const QByteArray written = WriteRecord(ctx);
        // The size is the same for all versions, including 47, whose own record lacks the order,
        // the re-arm time, the interval and the duration.
        ASSERT_EQ(written.size(), int(kActionRecordSize));
        AlertActionContext again(services);
        ASSERT_TRUE(ReadRecord(again, written, 93));
        EXPECT_EQ(WriteRecord(again), written);
    }
    // The newest layout reads and writes byte for byte.
    RecordingServices services;
    AlertActionContext ctx(services);
    // The path already has a backslash. A forward slash would be turned on reading, and the bytes
    // could not match.
    const QByteArray newest = Record(93, 0x13, 99, 42, 3, QStringLiteral("Sounds\\b.wav"));
    ASSERT_TRUE(ReadRecord(ctx, newest, 93));
    EXPECT_EQ(WriteRecord(ctx), newest);
}

TEST(ActionRecord, ShortRecordFailsAtEveryField)
{
    const QByteArray whole = Record(93, 0x11, 1, 2, 3, QStringLiteral("x.wav"));
    // The cuts run from an empty file through a partial flags word (3) and flags with no mail (4)
    // to a record short of just its last byte. Read must fail for each instead of keeping defaults
    // for what is absent.
    for (int cut : {0, 3, 4, 100, 6160, 7000, 7468, 7470, 7476, 7480, 7484, int(kActionRecordSize) - 1}) {
        SCOPED_TRACE(cut);
        RecordingServices services;
        AlertActionContext ctx(services);
        QBuffer b;
        b.setData(whole.left(cut));
        b.open(QIODevice::ReadOnly);
        EXPECT_FALSE(ctx.Read(b, 93));
    }
}

TEST(ActionRecord, ThePasswordNeverReachesTheFile)
{
    RecordingServices services;
    AlertActionContext ctx(services);
    ctx.Change([&](sActionSettings& a) { SetFieldText(a.mail.password, QStringLiteral("secret")); });
    const QByteArray written = WriteRecord(ctx);
    // Six UTF-16 characters of two bytes each make the 12 bytes, in the same byte order the text
    // has in memory.
    const QByteArray secret(reinterpret_cast<const char*>(u"secret"), 12);
    EXPECT_FALSE(written.contains(secret));
    // Writing must not clear the password in the live block, only keep it out of the bytes.
    EXPECT_EQ(FieldText(ctx.Settings().mail.password), QStringLiteral("secret"));
}

// The first block is built from services without stored defaults, the second after a default mail
// and a portfolio were set. Those must be in place before construction, since nothing is passed to
// the block afterwards.
TEST(ActionContext, NewBlockTakesTheDefaults)
{
    RecordingServices services;
    {
        AlertActionContext ctx(services);
        EXPECT_EQ(ctx.Flags(), 0x11u);
        EXPECT_EQ(ctx.Settings().mail.port, 25u);
        EXPECT_EQ(ctx.Settings().mail.useSSL, 0u);
        EXPECT_TRUE(FieldText(ctx.Settings().mail.server).isEmpty());
        EXPECT_EQ(ctx.Settings().rearmInterval, 600u);
        EXPECT_EQ(ctx.Settings().soundPath, QStringLiteral("Sounds\\KavelAlert.wav"));
        EXPECT_EQ(ctx.Settings().order.amount, 1.0f);
        EXPECT_EQ(ctx.Settings().order.tradeVia, 1u);
    }
    services.defaultMail = std::make_unique<sMailSettings>(SampleMail());
    services.portfolio = QStringLiteral("Main");
    AlertActionContext ctx(services);
    EXPECT_EQ(ctx.GetMailTo(), QStringLiteral("you@example.com"));
    EXPECT_EQ(ctx.Settings().mail.port, 587u);
    EXPECT_EQ(FieldText(ctx.Settings().order.portfolio), QStringLiteral("Main"));
}

TEST(ActionContext, ActionsTextNamesTheFlagsInItsOrder)
{
    // 0x04 and 0x0C both give one VISUAL, so two bits share the word without repeating it. 0x62 is
    // 0x40, 0x20 and 0x02, and yields three names.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, ""},
        {0x0C, "VISUAL"},
        {0x04, "VISUAL"},
        {0x11, "DIALOG, SOUND"},
        {0x7F, "DIALOG, SOUND, VISUAL, EMAIL, TRADE, AUTO"},
        {0x62, "EMAIL, TRADE, AUTO"},
    };
    RecordingServices services;
    AlertActionContext ctx(services);
    for (const auto& [flags, text] : cases) {
        // One block serves all cases, so the text has to follow the current flags, with nothing
        // kept from the case before.
        ctx.SetFlags(flags);
        EXPECT_EQ(ctx.GetActionsText(), QString::fromLatin1(text)) << flags;
    }
}

// The check both answers and schedules: a true result moves the next time one interval ahead of
// the time passed in. At 59 seconds it is still false, at exactly 60 it is true, so the limit
// itself counts.
TEST(ActionContext, RearmComesOncePerInterval)
{
    RecordingServices services;
    AlertActionContext ctx(services);
    ctx.Change([&](sActionSettings& a) { a.rearmInterval = 60; });
    EXPECT_FALSE(ctx.CheckRearm(services.now)) << "AUTO is not set";
    // Adding to the present flags keeps the default actions set.
    ctx.SetFlags(ctx.Flags() | kActionAuto);
    // A record without a re-arm time re-arms at the first check.
    EXPECT_TRUE(ctx.CheckRearm(services.now));
    EXPECT_EQ(ctx.NextRearm(), services.now + 60 * kFileTimePerSecond);
    EXPECT_FALSE(ctx.CheckRearm(services.now + 59 * kFileTimePerSecond));
    EXPECT_TRUE(ctx.CheckRearm(services.now + 60 * kFileTimePerSecond));
}

// All seven flag bits give five effects in a fixed order, with the mail handed over before the
// sound and the pop-up, and the order last. The sound path is not set here, so the default one
// plays, with the loop and the stop time from the block.
TEST(ActionContext, FiringRunsTheActionsInOrder)
{
    RecordingServices services;
    AlertActionContext ctx(services);
    ctx.Change([&](sActionSettings& a) {
        a.flags = 0x7F;
        a.continuous = 1;
        a.soundDuration = 10;
        a.order = SampleOrder();
        a.mail = SampleMail();
    });
    services.SetLocal(2026, 3, 2, 14, 5, 9);
    ctx.Execute(QStringLiteral("Text"));
    // Stops the test here on a wrong count, as the lines below index into the list.
    ASSERT_EQ(services.effects.size(), 5u);
    EXPECT_EQ(services.effects[0], QStringLiteral("front"));
    EXPECT_EQ(services.effects[1], QStringLiteral("mail"));
    EXPECT_EQ(services.effects[2], QStringLiteral("sound Sounds\\KavelAlert.wav loop=1 stop=10"));
    EXPECT_EQ(services.effects[3], QStringLiteral("popup Alert executed\r\n\r\nText"));
    EXPECT_EQ(services.effects[4], QStringLiteral("order"));
    ASSERT_EQ(services.mails.size(), 1u);
    EXPECT_EQ(FieldText(services.mails[0].mail.to), QStringLiteral("you@example.com"));
    EXPECT_EQ(services.mails[0].flagWord, 0u);
    EXPECT_EQ(services.orders[0].action, 2u);

    // Only what is set runs.
    services.effects.clear();
    // These three flags leave just "front" behind: no mail, sound, pop-up or order.
    ctx.SetFlags(kActionPaint | kActionMark | kActionAuto);
    ctx.Execute(QStringLiteral("Text"));
    EXPECT_EQ(services.effects, std::vector<QString>{QStringLiteral("front")});
}

TEST(ActionContext, MailBodyCarriesTheLocalTimeAndIsCut)
{
    const QDateTime at(QDate(2026, 3, 2), QTime(14, 5, 9));
    // The month comes first: 2 March is written 03-02.
    EXPECT_EQ(MailBody(at, QStringLiteral("Hello")), QStringLiteral("Alert was executed at 03-02-2026 14:05:09\r\n\r\nHello"));
    // The limit covers the whole body, heading included: 45 characters of heading and 5000 of text
    // come down to 4095.
    EXPECT_EQ(MailBody(at, QString(5000, u'x')).size(), 4095);
}

TEST(ActionContext, MailsOfOneAlertShareALaneAndCarryTheirOwnCopies)
{
    RecordingServices services;
    std::vector<sMailJob> jobs;
    {
        AlertActionContext ctx(services);
        ctx.Change([&](sActionSettings& a) { a.mail = SampleMail(); });
        ctx.StartMail(QStringLiteral("one"), 0);
        ctx.StartMail(QStringLiteral("two"), 1);
        // Copied out while the block still exists; the checks run after the scope has destroyed
        // it, so a job that pointed into the block would show here.
        jobs = services.mails;
    }
    // The alert is gone; its mails still hold what they need.
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].lane, jobs[1].lane);
    // Two null lanes would also compare equal, so one is checked to exist.
    EXPECT_TRUE(jobs[0].lane);
    EXPECT_TRUE(jobs[1].body.endsWith(QStringLiteral("two")));
    EXPECT_EQ(jobs[1].flagWord, 1u);
    EXPECT_EQ(FieldText(jobs[1].mail.subject), QStringLiteral("Alert"));
}

TEST(Sound, DefaultSoundIsAWaveAndOthersAreChecked)
{
    sWave wave;
    ASSERT_TRUE(ParseWave(DefaultSoundWave(), wave));
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.bits, 16);
    EXPECT_GT(wave.samples.size(), 1000);
    const QByteArray good = DefaultSoundWave();
    QByteArray compressed = good;
    // In the standard WAVE header byte 20 is the low byte of the format tag, where PCM is 1.
    compressed[20] = 3;  // a format other than PCM
    QByteArray longData = good;
    // Bytes 40 to 43 hold the data size, low byte first. Three bytes of 0xff claim at least
    // 16777215 bytes, far more than follow.
    longData[40] = char(0xff);  // a data chunk longer than the file
    longData[41] = char(0xff);
    longData[42] = char(0xff);
    // Each entry spoils one thing in an otherwise good wave, apart from the empty one. The cut at
    // 30 bytes ends inside the 44-byte header.
    const std::pair<const char*, QByteArray> bad[] = {
        {"empty", QByteArray()},
        {"not RIFF", QByteArray("RIFX") + good.mid(4)},
        {"cut in the header", good.left(30)},
        {"not PCM", compressed},
        {"data past the end", longData},
    };
    for (const auto& [what, bytes] : bad) {
        sWave w;
        EXPECT_FALSE(ParseWave(bytes, w)) << what;
    }
}
