/*
 * Round trips through RecordWriter and RecordReader pin the byte layout of packed little-endian
 * records, and ReadExact is checked on a Qt device. A reader has to ask for fields in the order
 * they were written, since nothing in the bytes marks one field from the next. Failure sticks to
 * the reader, so one short read decides all that follow.
 */
#include "platform/record.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cstddef>

using namespace kh;

namespace {
// A server record of the server list: 24 wide characters and a port.
struct KH_PACKED sServerRecordDisk {
    char16_t address[24];
    uint32_t port;
};
static_assert(sizeof(sServerRecordDisk) == 52);

struct KH_PACKED sUnaligned {
    uint8_t flag;
    uint32_t value;
    uint16_t tail;
};
static_assert(sizeof(sUnaligned) == 7);
// Unpacked, value would sit at offset 4 and the struct would take 12 bytes.
static_assert(offsetof(sUnaligned, value) == 1);
} // namespace

TEST(Record, WriterAndReaderAgreeLittleEndian)
{
    RecordWriter w;
    w.U16(0x0102).U32(0x03040506).U64(0x0708090A0B0C0D0Eull).F32(1.5f).I32(-2).WideField(u"127.0.0.1", 24);
    ASSERT_EQ(w.Size(), 2u + 4 + 8 + 4 + 4 + 48);
    // Low byte first: 0x0102 is stored as 02 01, so offset 2 is the 0x06 that begins the U32.
    EXPECT_EQ(w.Data()[0], 0x02);
    EXPECT_EQ(w.Data()[1], 0x01);
    EXPECT_EQ(w.Data()[2], 0x06);

    RecordReader r(w.Data());
    EXPECT_EQ(r.U16(), 0x0102);
    EXPECT_EQ(r.U32(), 0x03040506u);
    EXPECT_EQ(r.U64(), 0x0708090A0B0C0D0Eull);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.I32(), -2);
    EXPECT_EQ(r.WideField(24), u"127.0.0.1");
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(Record, ShortReadFailsAndStaysFailed)
{
    const uint8_t bytes[] = {1, 2, 3};
    RecordReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u);  // only one byte left
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.U8(), 0) << "a failed reader never resumes on the bytes that remain";
    EXPECT_FALSE(r.Has(0));
}

TEST(Record, PackedMirrorsReadWholeAndUnterminatedWideFieldsStop)
{
    sServerRecordDisk rec{};
    for (int i = 0; i < 24; ++i)
        rec.address[i] = u'a' + i % 26;  // no terminating NUL
    rec.port = 4003;
    RecordWriter w;
    w.Raw(rec);
    RecordReader r(w.Data());
    // With no NUL to stop at, the field ends after its 24 units, which leaves the reader at byte
    // 48, where the port starts.
    EXPECT_EQ(r.WideField(24).size(), 24u);
    EXPECT_EQ(r.U32(), 4003u);

    RecordReader whole(w.Data());
    sServerRecordDisk back{};
    ASSERT_TRUE(whole.Raw(back));
    EXPECT_EQ(back.port, 4003u);
    // One byte short of the 52 the struct takes.
    RecordReader shortOne(w.Data().data(), 51);
    EXPECT_FALSE(shortOne.Raw(back));
}

TEST(Record, DeviceTransfersAreExact)
{
    QByteArray data("abcdef");
    QBuffer buf(&data);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    char out[8];
    EXPECT_TRUE(ReadExact(buf, out, 4));
    EXPECT_FALSE(ReadExact(buf, out, 4)) << "two bytes remain, four were asked";
}
