#pragma once
// Little-endian record I/O. Records are read and written field by field; any short transfer
// fails the whole operation (sticky), so a damaged file or message is never read past.
//
// Layout convention: each on-disk or on-wire record has a packed mirror struct whose size is
// pinned with static_assert (and offsetof for unaligned fields), e.g.
//
//   struct KH_PACKED sServerRecordDisk { char16_t address[24]; uint32_t port; };
//   static_assert(sizeof(sServerRecordDisk) == 52);

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <QByteArray>

class QIODevice;

#define KH_PACKED __attribute__((packed))

namespace kh {

class RecordReader {
public:
    RecordReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
    explicit RecordReader(std::span<const uint8_t> s) : RecordReader(s.data(), s.size()) {}
    explicit RecordReader(const QByteArray& b) : RecordReader(b.constData(), size_t(b.size())) {}

    bool Ok() const { return m_ok; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_ok ? m_size - m_pos : 0; }
    // True when at least `n` bytes remain; use before allocating for a count from the data.
    bool Has(size_t n) const { return m_ok && m_size - m_pos >= n; }

    uint8_t U8() { return Get<uint8_t>(); }
    uint16_t U16() { return Get<uint16_t>(); }
    uint32_t U32() { return Get<uint32_t>(); }
    uint64_t U64() { return Get<uint64_t>(); }
    int16_t I16() { return Get<int16_t>(); }
    int32_t I32() { return Get<int32_t>(); }
    int64_t I64() { return Get<int64_t>(); }
    float F32() { return Get<float>(); }
    double F64() { return Get<double>(); }

    bool Bytes(void* out, size_t n);
    bool Skip(size_t n);
    // A packed mirror struct, read whole.
    template <class T>
    bool Raw(T& out)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return Bytes(&out, sizeof(T));
    }
    // A fixed-width UTF-16 field of `chars` characters; the text ends at the first NUL or the
    // field's end, never beyond.
    std::u16string WideField(size_t chars);

private:
    template <class T>
    T Get()
    {
        T v{};
        uint8_t b[sizeof(T)];
        if (!Bytes(b, sizeof(T)))
            return v;
        std::memcpy(&v, b, sizeof(T));  // the host is little-endian
        return v;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

class RecordWriter {
public:
    const std::vector<uint8_t>& Data() const { return m_buf; }
    QByteArray ToByteArray() const { return QByteArray(reinterpret_cast<const char*>(m_buf.data()), qsizetype(m_buf.size())); }
    size_t Size() const { return m_buf.size(); }

    RecordWriter& U8(uint8_t v) { return Put(v); }
    RecordWriter& U16(uint16_t v) { return Put(v); }
    RecordWriter& U32(uint32_t v) { return Put(v); }
    RecordWriter& U64(uint64_t v) { return Put(v); }
    RecordWriter& I16(int16_t v) { return Put(v); }
    RecordWriter& I32(int32_t v) { return Put(v); }
    RecordWriter& I64(int64_t v) { return Put(v); }
    RecordWriter& F32(float v) { return Put(v); }
    RecordWriter& F64(double v) { return Put(v); }
    RecordWriter& Bytes(const void* p, size_t n);
    RecordWriter& Zeros(size_t n) { m_buf.insert(m_buf.end(), n, 0); return *this; }
    template <class T>
    RecordWriter& Raw(const T& v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return Bytes(&v, sizeof(T));
    }
    // A fixed-width UTF-16 field: at most chars - 1 characters, NUL-padded.
    RecordWriter& WideField(std::u16string_view text, size_t chars);

    // Patches a 16-bit field written earlier (frame lengths and counts).
    void PatchU16(size_t at, uint16_t v);

private:
    template <class T>
    RecordWriter& Put(T v)
    {
        const size_t at = m_buf.size();
        m_buf.resize(at + sizeof(T));
        std::memcpy(m_buf.data() + at, &v, sizeof(T));
        return *this;
    }
    std::vector<uint8_t> m_buf;
};

// Exact-size transfers on a device: the whole block or failure.
bool ReadExact(QIODevice& dev, void* data, size_t size);
bool WriteExact(QIODevice& dev, const void* data, size_t size);

static_assert(std::endian::native == std::endian::little, "records are read by memcpy on a little-endian host");

// A packed record copied out of unaligned bytes; the caller has checked the length.
template <class T>
T RecordAt(const uint8_t* bytes)
{
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

} // namespace kh
