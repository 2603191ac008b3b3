/*
 * Copies record fields in and out of byte buffers and moves whole blocks to and from a device. A
 * read that does not fit clears m_ok and leaves the position alone. The writer appends at the end
 * of its buffer, and PatchU16 alone goes back.
 */
#include "platform/record.h"

#include <QIODevice>

namespace kh {

bool RecordReader::Bytes(void* out, size_t n)
{
    // m_pos never passes m_size, so this subtraction cannot wrap, while m_pos + n could.
    if (!m_ok || m_size - m_pos < n) {
        m_ok = false;
        return false;
    }
    if (n)
        std::memcpy(out, m_data + m_pos, n);
    m_pos += n;
    return true;
}

bool RecordReader::Skip(size_t n)
{
    if (!m_ok || m_size - m_pos < n) {
        m_ok = false;
        return false;
    }
    m_pos += n;
    return true;
}

std::u16string RecordReader::WideField(size_t chars)
{
    std::u16string out;
    if (!Has(chars * 2)) {
        m_ok = false;
        return out;
    }
    for (size_t i = 0; i < chars; ++i) {
        char16_t c = char16_t(m_data[m_pos + 2 * i] | (m_data[m_pos + 2 * i + 1] << 8));
        if (c == 0)
            break;
        out.push_back(c);
    }
    m_pos += chars * 2;
    return out;
}

RecordWriter& RecordWriter::Bytes(const void* p, size_t n)
{
    if (n) {
        const size_t at = m_buf.size();
        m_buf.resize(at + n);
        std::memcpy(m_buf.data() + at, p, n);
    }
    return *this;
}

RecordWriter& RecordWriter::WideField(std::u16string_view text, size_t chars)
{
    // With chars 4, "ABCDE" is written as A, B, C and one zero unit.
    size_t n = chars ? std::min(text.size(), chars - 1) : 0;
    for (size_t i = 0; i < n; ++i)
        U16(uint16_t(text[i]));
    return Zeros((chars - n) * 2);
}

void RecordWriter::PatchU16(size_t at, uint16_t v)
{
    if (at + 2 <= m_buf.size())
        std::memcpy(m_buf.data() + at, &v, 2);
}

bool ReadExact(QIODevice& dev, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    size_t done = 0;
    // A device may hand over fewer bytes than asked; an end or error before the last byte fails
    // the block.
    while (done < size) {
        qint64 n = dev.read(p + done, qint64(size - done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool WriteExact(QIODevice& dev, const void* data, size_t size)
{
    return dev.write(static_cast<const char*>(data), qint64(size)) == qint64(size);
}

} // namespace kh
