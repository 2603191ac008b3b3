#pragma once
// Small pieces the kinds of the averages family share: a parameter block read from its bytes,
// whole-number label fields, and the appearance records of old files whose width was an i32.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <QString>

namespace kh::averages {

// The block behind a span of bytes (the kit hands blocks over as bytes).
template <class T>
T BlockOf(std::span<const uint8_t> bytes)
{
    T t{};
    std::memcpy(&t, bytes.data(), std::min(sizeof t, bytes.size()));
    return t;
}

template <class T>
std::span<const uint8_t> BytesOf(const T& t)
{
    return {reinterpret_cast<const uint8_t*>(&t), sizeof t};
}

// "%d" of a float length truncated toward zero; a value no int holds prints 0.
inline int LabelInt(float v) { return v == v && v > -2.1e9f && v < 2.1e9f ? int(v) : 0; }

// The averaging method's prefix ("S: ", "E: ", "Sm: ", "W: ", "LSMA: ", of the first `methods`;
// none for another type), then the length: three decimals for the exponential, else "%d" of it
// truncated.
QString MethodLabel(int type, float length, int methods);

// Files older than a kind's threshold version kept the width of the line record at `offset` as
// an i32; it becomes the float width in place.
inline void UpgradeIntWidth(int version, int threshold, std::vector<uint8_t>& block, size_t offset)
{
    if (version >= threshold || block.size() < offset + 20)
        return;
    int32_t w = 0;
    std::memcpy(&w, block.data() + offset + 12, 4);
    const float f = float(w);
    std::memcpy(block.data() + offset + 12, &f, 4);
}

} // namespace kh::averages
