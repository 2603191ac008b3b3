#pragma once
// Values a record held that its kind cannot work with. A record whose bytes are all there loads
// even when a value in it is one the kind refuses: the value is brought to the nearest one the
// kind takes (its default where there is no nearest, as for NaN), and each change is said once
// per load ("Stochastic: Slowing 0 → 1"). A kind states its rule once, as a fix of a block;
// whether a block is usable as it stands is whether the fix leaves it alone.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include <QString>
#include <QStringList>

namespace kh {

// Longest window, period or smoothing a block may ask for: it sizes loops and buffers.
inline constexpr int64_t kMaxKindLength = 100000;

// A number as a change note shows it: whole numbers plainly, fractions shortest, "NaN", "inf".
QString NoteNumber(double v);

class CParamFix {
public:
    // Works on a copy of `block`; `defaults` (the kind's block before the read, of the same size)
    // gives the values that stand in where no nearest one exists.
    CParamFix(std::span<const uint8_t> block, std::span<const uint8_t> defaults);
    CParamFix(const CParamFix&) = delete;
    CParamFix& operator=(const CParamFix&) = delete;

    // The block as the kind's struct (no larger than the block); the fixes below take its fields.
    template <class T>
    T& Block()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (sizeof(T) > m_size)
            std::abort();
        return *std::launder(reinterpret_cast<T*>(m_bytes.get()));
    }

    // A number within [low, high]: brought to the nearer bound; NaN takes the default, or `low`
    // when the default is outside too.
    template <class T>
    void Range(T& v, const char* name, double low, double high)
    {
        static_assert(std::is_arithmetic_v<T>);
        const double was = double(v);
        if (was >= low && was <= high)
            return;
        double now = 0;
        if (was != was) {
            const double d = double(DefaultOf(v));
            now = d >= low && d <= high ? d : low;
        } else {
            now = was < low ? low : high;
        }
        Set(v, T(now), name);
    }
    // A length, period or window: 1 .. kMaxKindLength unless the kind says otherwise.
    template <class T>
    void Length(T& v, const char* name, int64_t low = 1, int64_t high = kMaxKindLength)
    {
        Range(v, name, double(low), double(high));
    }
    // A number the kind only needs finite (a factor, a threshold, a price): NaN and infinity take
    // the default (0 when that is not finite either).
    template <class T>
    void Finite(T& v, const char* name)
    {
        static_assert(std::is_floating_point_v<T>);
        if (std::isfinite(v))
            return;
        const T d = DefaultOf(v);
        Set(v, std::isfinite(d) ? d : T(0), name);
    }
    // A finite number within [low, high] (NaN and infinity take the default, the rest the
    // nearer bound).
    template <class T>
    void FiniteRange(T& v, const char* name, double low, double high)
    {
        Finite(v, name);
        Range(v, name, low, high);
    }
    // A number the kind divides by or scales with: finite and above 0, else the default (1 when
    // that is not either).
    template <class T>
    void Positive(T& v, const char* name)
    {
        static_assert(std::is_floating_point_v<T>);
        if (std::isfinite(v) && v > 0)
            return;
        const T d = DefaultOf(v);
        Set(v, std::isfinite(d) && d > 0 ? d : T(1), name);
    }
    // One of the codes low..high: any other takes the default (`low` when that is out too).
    template <class T>
    void Choice(T& v, const char* name, int64_t low, int64_t high)
    {
        static_assert(std::is_integral_v<T>);
        if (int64_t(v) >= low && int64_t(v) <= high)
            return;
        const T d = DefaultOf(v);
        Set(v, int64_t(d) >= low && int64_t(d) <= high ? d : T(low), name);
    }
    // A field that can hold one value only (a record's own size).
    template <class T>
    void Exactly(T& v, const char* name, T want)
    {
        if (v != want)
            Set(v, want, name);
    }
    // A change the kind made itself, named as it wants it shown.
    void Note(const QString& text);
    // "<name> <was> → <now>".
    void NoteChange(const char* name, double was, double now);

    bool Changed() const { return !m_notes.isEmpty(); }
    const QStringList& Notes() const { return m_notes; }
    std::span<const uint8_t> Bytes() const { return {reinterpret_cast<const uint8_t*>(m_bytes.get()), m_size}; }
    // The fixed bytes into `out` (of the block's size).
    void CopyTo(std::span<uint8_t> out) const;

private:
    template <class T>
    T DefaultOf(const T& field) const
    {
        T d{};
        const size_t at = OffsetOf(&field, sizeof(T));
        if (at + sizeof(T) <= m_defaults.size())
            std::memcpy(&d, m_defaults.data() + at, sizeof(T));
        return d;
    }
    template <class T>
    void Set(T& v, T now, const char* name)
    {
        const double was = double(v);
        v = now;
        NoteChange(name, was, double(now));
    }
    size_t OffsetOf(const void* field, size_t size) const;

    std::unique_ptr<std::byte[]> m_bytes;
    size_t m_size = 0;
    std::vector<uint8_t> m_defaults;
    QStringList m_notes;
};

// While one lives on this thread, every load that changed a value it could not use says so here;
// the reader of a page or template shows them in one message when it is done. Without one the
// changes are made all the same and said nowhere (a fuzz run, a stored default).
class CLoadNotesScope {
public:
    CLoadNotesScope();
    ~CLoadNotesScope();
    CLoadNotesScope(const CLoadNotesScope&) = delete;
    CLoadNotesScope& operator=(const CLoadNotesScope&) = delete;

    // "<who>: <what>", one line per change, to the innermost scope of this thread.
    static void Add(const QString& who, const QString& what);
    static void Add(const QString& who, const QStringList& what);
    // Whether a scope is open on this thread (a reader that would tell the user itself leaves
    // it to the scope's owner).
    static bool Active();
    const QStringList& Lines() const { return m_lines; }
    // The text for the user, empty when nothing was changed; `what` names the file ("page",
    // "template").
    QString Message(const QString& what) const;

private:
    CLoadNotesScope* m_outer;
    QStringList m_lines;
};

} // namespace kh
