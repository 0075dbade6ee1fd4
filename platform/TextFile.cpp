#include "TextFile.h"

#include "RunError.h"

#include <QFile>     // for QFile
#include <QFileInfo> // for QFileInfo

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Asks for transparent huge pages behind a large buffer that is about to be filled. Filling fresh memory
// faults in every 4 KiB page, and on a virtual machine those faults cost more than reading the file: for a
// 370 MB export about a second of system time, against a few milliseconds with 2 MiB pages. Only a hint; the
// content is the same either way.
void adviseHugePages([[maybe_unused]] void *data, [[maybe_unused]] std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kWorthIt = std::size_t(8) << 20;
    if (size < kWorthIt)
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

QByteArray readAllBytes(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw RunError::fileOpen(path, QStringLiteral("Das ist ein Ordner, keine Datei"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Qt's own reason is English and terse; the common cases get a German one.
        QString reason;
        if (!info.exists())
            reason = QStringLiteral("Die Datei existiert nicht");
        else if (!info.isReadable())
            reason = QStringLiteral("Keine Berechtigung, die Datei zu lesen");
        else
            reason = file.errorString();
        throw RunError::fileOpen(path, reason);
    }

    QByteArray bytes;
    const qint64 expected = file.size();
    if (expected > 0 && !file.isSequential()) {
        bytes.resize(qsizetype(expected));
        adviseHugePages(bytes.data(), std::size_t(bytes.size()));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const qint64 got = file.read(bytes.data() + done, bytes.size() - done);
            if (got < 0)
                throw RunError::fileRead(path, file.errorString());
            if (got == 0)
                break; // the file shrank while we read it: keep what is there
            done += qsizetype(got);
        }
        bytes.truncate(done);
    }
    // Whatever the size did not announce (a pipe, a file that is still growing).
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RunError::fileRead(path, file.errorString());
    bytes.append(rest);
    return bytes;
}

bool isValidUtf8(const unsigned char *s, qsizetype n)
{
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    auto word = [s](qsizetype at) {
        std::uint64_t w;
        std::memcpy(&w, s + at, 8);
        return w;
    };
    qsizetype i = 0;
    while (i < n) {
        // Exports are ASCII with a non-ASCII letter every few dozen bytes: ASCII goes 32 bytes at a time,
        // then straight to the first byte that is not ASCII, which is where a sequence can start.
        while (i + 32 <= n && !((word(i) | word(i + 8) | word(i + 16) | word(i + 24)) & kHigh))
            i += 32;
        while (i + 8 <= n) {
            const std::uint64_t high = word(i) & kHigh;
            if (high) {
                if constexpr (std::endian::native == std::endian::little)
                    i += std::countr_zero(high) / 8;
                else
                    i += std::countl_zero(high) / 8;
                break;
            }
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        qsizetype len;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0; // no overlong forms
            else if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        if (i + len > n || s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (qsizetype k = 2; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += len;
    }
    return true;
}

// QString::fromUtf8 drops a byte-order mark at the start of what it decodes. Only the file's first one is a
// mark; anywhere else (a line that begins with one, a file that was joined from two) it is a character of the
// text, U+FEFF, and positions counted in the line depend on it.
QString fromUtf8KeepingBom(const char *s, qsizetype n)
{
    QString text = QString::fromUtf8(s, n);
    if (n >= 3 && std::memcmp(s, "\xEF\xBB\xBF", 3) == 0)
        text.prepend(QChar(0xFEFF));
    return text;
}

// Windows-1252: Latin-1 except 0x80..0x9F; its five undefined bytes stand for the C1 control of their value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const char *s, qsizetype n)
{
    QString out(n, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : char16_t(c);
    }
    return out;
}

QString fromUtf16(const char *s, qsizetype n, bool bigEndian)
{
    const qsizetype units = n / 2; // an odd last byte is no character and is dropped
    QString out(units, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const auto *b = reinterpret_cast<const unsigned char *>(s);
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned hi = bigEndian ? b[2 * i] : b[2 * i + 1];
        const unsigned lo = bigEndian ? b[2 * i + 1] : b[2 * i];
        d[i] = char16_t(hi << 8 | lo);
    }
    return out;
}

// Where each line starts, and where the last one ends. Bytes are searched with memchr, which is what keeps
// a gigabyte file at memory speed; the next CR and the next LF are each remembered until passed, so a file
// without CR is not searched for one on every line.
void splitLines(const char *d, qsizetype size, std::vector<qsizetype> &starts, qsizetype &lastEnd)
{
    auto find = [&](char c, qsizetype from) -> qsizetype {
        const void *hit = std::memchr(d + from, c, size_t(size - from));
        return hit ? static_cast<const char *>(hit) - d : size;
    };
    // Exports have lines of some 60 bytes. Reserving for lines of 32 leaves growing, and the copies it makes,
    // to files of shorter lines; what is reserved and never written takes no memory.
    starts.reserve(size_t(size / 32) + 1);
    adviseHugePages(starts.data(), starts.capacity() * sizeof(qsizetype));
    qsizetype nextCr = find('\r', 0), nextLf = find('\n', 0);
    qsizetype p = 0;
    while (p < size) {
        starts.push_back(p);
        if (nextCr < p)
            nextCr = find('\r', p);
        if (nextLf < p)
            nextLf = find('\n', p);
        const qsizetype b = std::min(nextCr, nextLf);
        if (b == size) {
            lastEnd = size;
            return;
        }
        lastEnd = b;
        p = (d[b] == '\r' && b + 1 < size && d[b + 1] == '\n') ? b + 2 : b + 1;
    }
}

void splitLines(const char16_t *d, qsizetype size, std::vector<qsizetype> &starts, qsizetype &lastEnd)
{
    qsizetype p = 0;
    while (p < size) {
        starts.push_back(p);
        qsizetype b = p;
        while (b < size && d[b] != u'\r' && d[b] != u'\n')
            ++b;
        lastEnd = b;
        if (b == size)
            return;
        p = (d[b] == u'\r' && b + 1 < size && d[b + 1] == u'\n') ? b + 2 : b + 1;
    }
}

// The first occurrence of `needle` in [begin, end), or end.
const char *findBytes(const char *begin, const char *end, std::string_view needle)
{
    const auto m = qsizetype(needle.size());
    if (m < 2 || end - begin < m)
        return std::search(begin, end, needle.begin(), needle.end());
    const char *p = begin;
#if defined(__SSE2__)
    // Sixteen positions at a time, keeping those where the needle's first and its last byte both match;
    // in export text almost no block keeps one, so the search runs at the speed of memory.
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; p + 16 <= end - m + 1; p += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m - 1));
        auto candidates = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const char *at = p + std::countr_zero(candidates);
            if (std::memcmp(at + 1, needle.data() + 1, size_t(m - 2)) == 0)
                return at;
        }
    }
#endif
    return std::search(p, end, std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
}

bool startsWith(const QByteArray &bytes, std::string_view prefix)
{
    return bytes.size() >= qsizetype(prefix.size()) &&
           std::memcmp(bytes.constData(), prefix.data(), prefix.size()) == 0;
}

} // namespace

TextFile TextFile::load(const QString &path)
{
    return fromBytes(readAllBytes(path));
}

TextFile TextFile::fromBytes(QByteArray bytes)
{
    TextFile f;
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
        f.m_encoding = Encoding::Utf16;
        f.m_text = fromUtf16(bytes.constData() + 2, bytes.size() - 2, bytes[0] == '\xFE');
    } else if (startsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        if (isValidUtf8(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size())) {
            f.m_encoding = Encoding::Utf8;
            f.m_bytes = std::move(bytes);
        } else {
            // Broken sequences become U+FFFD; decoding up front keeps every position exact.
            f.m_encoding = Encoding::Utf16;
            f.m_text = fromUtf8KeepingBom(bytes.constData(), bytes.size());
        }
    } else {
        const bool utf8 =
            isValidUtf8(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
        f.m_encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
        f.m_bytes = std::move(bytes);
    }

    if (f.m_encoding == Encoding::Utf16) {
        const auto *d = reinterpret_cast<const char16_t *>(f.m_text.constData());
        const qsizetype n = f.m_text.size();
        f.m_size = std::find(d, d + n, u'\0') - d;
        splitLines(d, f.m_size, f.m_starts, f.m_lastEnd);
    } else {
        const char *d = f.m_bytes.constData();
        const void *nul = std::memchr(d, 0, size_t(f.m_bytes.size()));
        f.m_size = nul ? static_cast<const char *>(nul) - d : f.m_bytes.size();
        splitLines(d, f.m_size, f.m_starts, f.m_lastEnd);
    }
    return f;
}

qsizetype TextFile::lineEnd(qsizetype index) const
{
    if (index + 1 == lineCount())
        return m_lastEnd;
    const qsizetype next = m_starts[size_t(index + 1)];
    auto at = [&](qsizetype i) -> char16_t {
        return m_encoding == Encoding::Utf16 ? m_text[i].unicode() : char16_t(m_bytes[i]);
    };
    // A line holds no CR or LF, so a CR just before the LF that ends it belongs to the break.
    if (at(next - 1) == u'\n' && next - 2 >= m_starts[size_t(index)] && at(next - 2) == u'\r')
        return next - 2;
    return next - 1;
}

QString TextFile::line(qsizetype index) const
{
    const qsizetype start = m_starts[size_t(index)];
    const qsizetype length = lineEnd(index) - start;
    switch (m_encoding) {
    case Encoding::Utf8:
        return fromUtf8KeepingBom(m_bytes.constData() + start, length);
    case Encoding::Windows1252:
        return fromWindows1252(m_bytes.constData() + start, length);
    case Encoding::Utf16:
        break;
    }
    return m_text.mid(start, length);
}

qsizetype TextFile::findLineContaining(std::string_view needle, qsizetype from) const
{
    if (from < 0)
        from = 0;
    if (from >= lineCount())
        return -1;
    qsizetype hit;
    if (m_encoding == Encoding::Utf16) {
        hit = QStringView(m_text).first(m_size).indexOf(
            QLatin1StringView(needle.data(), qsizetype(needle.size())), m_starts[size_t(from)]);
        if (hit < 0)
            return -1;
    } else {
        const char *begin = m_bytes.constData();
        const char *end = begin + m_size;
        const char *found = findBytes(begin + m_starts[size_t(from)], end, needle);
        if (found == end)
            return -1;
        hit = found - begin;
    }
    // The needle holds no line break, so a hit lies inside one line: the last one starting at or before it.
    // The scan's hits lie a few dozen lines on, so the search gallops from `from` rather than halving
    // millions of lines; line `from` starts at or before the hit.
    qsizetype lo = from, step = 1, hi = from + 1;
    while (hi < lineCount() && m_starts[size_t(hi)] <= hit) {
        lo = hi;
        step *= 2;
        hi = lo + step;
    }
    hi = std::min(hi, lineCount());
    const auto it = std::upper_bound(m_starts.begin() + lo, m_starts.begin() + hi, hit);
    return qsizetype(it - m_starts.begin()) - 1;
}
