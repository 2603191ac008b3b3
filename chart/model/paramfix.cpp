/*
 * Repairs work on a private copy of a block: the header's templates change fields in place there,
 * and a field's offset in the copy finds its default in a second buffer. Each change becomes a
 * line of text in the fix object. Separately, load notes go to the scope opened last on the
 * current thread, which joins them into one message.
 */
#include "chart/model/paramfix.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace kh {

QString NoteNumber(double v)
{
    if (v != v)
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // The bound keeps the int64_t cast in range and exact; 3.0 gives "3", while 1e15 falls through
    // to to_chars.
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return QString::number(int64_t(v));
    // A value that came from an f32 field shows as that field held it (0.005, not 0.00499999989).
    char text[64];
    const float f = float(v);
    const std::to_chars_result r =
        double(f) == v ? std::to_chars(text, text + sizeof text, f) : std::to_chars(text, text + sizeof text, v);
    return QString::fromLatin1(text, int(r.ptr - text));
}

// An empty block still gets one byte of storage but m_size stays 0, so Block() aborts for it.
CParamFix::CParamFix(std::span<const uint8_t> block, std::span<const uint8_t> defaults)
    : m_bytes(new std::byte[std::max<size_t>(block.size(), 1)]), m_size(block.size()),
      m_defaults(defaults.begin(), defaults.end())
{
    if (!block.empty())
        std::memcpy(m_bytes.get(), block.data(), block.size());
}

void CParamFix::Note(const QString& text) { m_notes << text; }

void CParamFix::NoteChange(const char* name, double was, double now)
{
    Note(QStringLiteral("%1 %2 \u2192 %3").arg(QString::fromUtf8(name), NoteNumber(was), NoteNumber(now)));
}

void CParamFix::CopyTo(std::span<uint8_t> out) const
{
    // The shorter size wins, and bytes of `out` beyond the block keep their values.
    if (!out.empty() && m_size)
        std::memcpy(out.data(), m_bytes.get(), std::min(out.size(), m_size));
}

// In a 12-byte block a 4-byte field at offset 8 passes, as 8 + 4 = 12; one at 10 aborts.
size_t CParamFix::OffsetOf(const void* field, size_t size) const
{
    const auto* p = static_cast<const std::byte*>(field);
    // A field of another object is a fault of the kind's rule, never of the file.
    if (p < m_bytes.get() || p + size > m_bytes.get() + m_size)
        std::abort();
    return size_t(p - m_bytes.get());
}

namespace {
thread_local CLoadNotesScope* t_notesScope = nullptr;
// Enough lines for the user to see what; the rest are counted.
constexpr int kMaxListedNotes = 30;
} // namespace

CLoadNotesScope::CLoadNotesScope() : m_outer(t_notesScope) { t_notesScope = this; }

// Scopes must end in reverse order of opening, on their own thread, or t_notesScope would point to
// a dead one.
CLoadNotesScope::~CLoadNotesScope() { t_notesScope = m_outer; }

void CLoadNotesScope::Add(const QString& who, const QString& what)
{
    if (CLoadNotesScope* scope = t_notesScope)
        scope->m_lines << (who.isEmpty() ? what : who + QStringLiteral(": ") + what);
}

bool CLoadNotesScope::Active() { return t_notesScope != nullptr; }

void CLoadNotesScope::Add(const QString& who, const QStringList& what)
{
    for (const QString& w : what)
        Add(who, w);
}

QString CLoadNotesScope::Message(const QString& what) const
{
    if (m_lines.isEmpty())
        return {};
    QString text = QStringLiteral("Some values of this %1 could not be used and were changed so that it opens "
                                  "whole:\n\n")
                       .arg(what);
    text += m_lines.mid(0, kMaxListedNotes).join(QLatin1Char('\n'));
    // With 32 lines, 30 are listed and "... and 2 more" follows.
    if (m_lines.size() > kMaxListedNotes)
        text += QStringLiteral("\n... and %1 more").arg(m_lines.size() - kMaxListedNotes);
    text += QStringLiteral("\n\nThe %1's file keeps the old values until it is saved.").arg(what);
    return text;
}

} // namespace kh
