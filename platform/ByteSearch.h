#pragma once

#include <QByteArrayView> // for QByteArrayView
#include <QtGlobal>       // for qsizetype

#include <cstring>
#include <span>
#include <string_view>

// The byte searches of the line pass and the UTF-8 check. Each takes the widest vector path the processor has
// (AVX2, SSE2); tests force the narrower ones to try them on every machine.
namespace TextSearch {

enum class Path { Best, Sse2, Portable };
void force(Path path);

// The first occurrence of `needle` in [begin, end), or end.
const char *findBytes(const char *begin, const char *end, std::string_view needle);
bool contains(QByteArrayView bytes, std::string_view needle);
// The first place in [begin, end) where any of `needles` begins, or end: one pass over the bytes for all of
// them, where a search for each in turn would read the bytes once per needle.
const char *findFirst(const char *begin, const char *end, std::span<const std::string_view> needles);

// The number of line breaks in [p, e): every CR and every LF, a CR directly followed by an LF once. The
// caller sees to it that [p, e) does not start with the LF of a pair whose CR lies before it.
qsizetype countBreaks(const char *p, const char *e);
// The first CR or LF in [p, e), or e.
const char *findBreak(const char *p, const char *e);
using BreakFunction = const char *(*)(const char *p, const char *e);
// findBreak() on the widest path, to be asked once for a run of lines.
BreakFunction breakFunction();

inline bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Where the first NUL of [p, p + size) stands, or `size`: the text ends there.
inline qsizetype firstNul(const char *p, qsizetype size)
{
    const void *nul = std::memchr(p, 0, size_t(size));
    return nul ? static_cast<const char *>(nul) - p : size;
}

template <typename Word> Word wordAt(const char *p)
{
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether `needle` (2 bytes or more) stands at `at`, where as many bytes may be read: compared by words that
// overlap where its length is no multiple of theirs. Compared here rather than by memcmp: across a call into
// the library the vector searches would have to save and restore their registers, and a short tag costs less
// than the call.
inline bool standsAt(const char *at, std::string_view needle)
{
    const size_t m = needle.size();
    const char *n = needle.data();
    if (m >= 8) {
        for (size_t i = 0; i + 8 < m; i += 8) {
            if (wordAt<quint64>(at + i) != wordAt<quint64>(n + i))
                return false;
        }
        return wordAt<quint64>(at + m - 8) == wordAt<quint64>(n + m - 8);
    }
    if (m >= 4)
        return wordAt<quint32>(at) == wordAt<quint32>(n) &&
               wordAt<quint32>(at + m - 4) == wordAt<quint32>(n + m - 4);
    return wordAt<quint16>(at) == wordAt<quint16>(n) &&
           wordAt<quint16>(at + m - 2) == wordAt<quint16>(n + m - 2);
}

// Whether a byte of `text` is 0x80 or above: eight bytes at a time, which the compiler widens further.
inline bool hasNonAscii(QByteArrayView text)
{
    const char *p = text.data();
    qsizetype n = text.size();
    quint64 any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        any |= word;
    }
    for (; n > 0; ++p, --n)
        any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080) != 0;
}

} // namespace TextSearch
