#pragma once
// Exact-size transfers of the object record pieces on a page or template file. Every piece is
// little-endian and packed; a short transfer fails the piece, and the caller fails the section.

#include <cstdint>
#include <type_traits>

#include <QIODevice>

#include "platform/record.h"

namespace kh::chartio {

template <class T>
bool Put(QIODevice& dev, const T& v)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return WriteExact(dev, &v, sizeof(T));
}

template <class T>
bool Get(QIODevice& dev, T& v)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return ReadExact(dev, &v, sizeof(T));
}

// Bytes left to read; a count read from a file is checked against it before anything is
// allocated for it.
inline qint64 Remaining(const QIODevice& dev)
{
    const qint64 left = dev.isSequential() ? dev.bytesAvailable() : dev.size() - dev.pos();
    return left > 0 ? left : 0;
}

} // namespace kh::chartio
