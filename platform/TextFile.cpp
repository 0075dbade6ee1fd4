#include "TextFile.h"

#include "ByteSource.h"
#include "RunError.h"
#include "ZipMember.h"

#include <QHash> // for QHash

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>

// MSVC defines no __SSE2__, but every x64 processor and every x86 one it targets by /arch:SSE2 has it.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FUNDTAGE_SSE2 1
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view kFinderTag = "<groundspeak:finder";
constexpr std::string_view kLogStart = "<groundspeak:log id";
// A needle split across two reads has at most this many bytes in the first.
constexpr qsizetype kSeam = qsizetype(std::max(kFinderTag.size(), kLogStart.size())) - 1;

std::atomic<TextSearch::Path> forcedPath{TextSearch::Path::Best};

// GCC and Clang compile single functions for AVX2 and let the program ask the processor whether it has it.
// The two vector paths stay apart: code for one instruction set cannot be shared with the other's.
#if defined(FUNDTAGE_SSE2) && (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define FUNDTAGE_AVX2 1
#include <immintrin.h>
#define FUNDTAGE_TARGET_AVX2 __attribute__((target("avx2")))
// Asked while the program's static data are set up, which may be before the compiler's own detection has
// run: hence the explicit init.
const bool kHaveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

bool useSse2()
{
    return forcedPath.load(std::memory_order_relaxed) != TextSearch::Path::Portable;
}

bool useAvx2()
{
#if defined(FUNDTAGE_AVX2)
    return kHaveAvx2 && forcedPath.load(std::memory_order_relaxed) == TextSearch::Path::Best;
#else
    return false;
#endif
}

// The vectorised search steps over [p, end) in blocks of 16 or 32 positions, keeping those where the
// needle's first byte and two of its last three match. Lines of export text begin with "<groundspeak:", so
// its first and last byte alone let many positions through; the end of the needle is what is rare. Each
// returns the first occurrence, or nullptr with `p` moved to where a narrower path carries on.
#if defined(FUNDTAGE_AVX2)
FUNDTAGE_TARGET_AVX2 const char *findAvx2(const char *&p, const char *end, std::string_view needle)
{
    const auto m = qsizetype(needle.size());
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i last = _mm256_set1_epi8(needle.back());
    const __m256i third = _mm256_set1_epi8(needle[size_t(m - 3)]);
    for (; p + 32 <= end - m + 1; p += 32) {
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + m - 1));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + m - 3));
        auto candidates = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(head, first), _mm256_cmpeq_epi8(tail, last)),
                             _mm256_cmpeq_epi8(before, third))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const char *at = p + std::countr_zero(candidates);
            if (std::memcmp(at + 1, needle.data() + 1, size_t(m - 2)) == 0)
                return at;
        }
    }
    return nullptr;
}
#endif

#if defined(FUNDTAGE_SSE2)
const char *findSse2(const char *&p, const char *end, std::string_view needle)
{
    const auto m = qsizetype(needle.size());
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    const __m128i third = _mm_set1_epi8(needle[size_t(m - 3)]);
    for (; p + 16 <= end - m + 1; p += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m - 1));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m - 3));
        auto candidates = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last)),
                          _mm_cmpeq_epi8(before, third))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const char *at = p + std::countr_zero(candidates);
            if (std::memcmp(at + 1, needle.data() + 1, size_t(m - 2)) == 0)
                return at;
        }
    }
    return nullptr;
}
#endif

// The first occurrence of `needle` in [begin, end), or end.
const char *findBytes(const char *begin, const char *end, std::string_view needle)
{
    const auto m = qsizetype(needle.size());
    if (m < 3 || end - begin < m)
        return std::search(begin, end, needle.begin(), needle.end());
    const char *p = begin;
#if defined(FUNDTAGE_AVX2)
    if (useAvx2()) {
        if (const char *hit = findAvx2(p, end, needle))
            return hit;
    }
#endif
#if defined(FUNDTAGE_SSE2)
    if (useSse2()) {
        if (const char *hit = findSse2(p, end, needle))
            return hit;
    }
#endif
    // After a vector path fewer than a block and the needle are left, too few to pay for the searcher's
    // table.
    if (p != begin)
        return std::search(p, end, needle.begin(), needle.end());
    return std::search(p, end, std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
}

bool contains(QByteArrayView bytes, std::string_view needle)
{
    const char *end = bytes.data() + bytes.size();
    return findBytes(bytes.data(), end, needle) != end;
}

// The vectorised counts of line breaks: per byte lane +1 for a CR or an LF, -1 for a CR whose next byte is an
// LF. A lane gains at most 1 per block, so the byte counters are summed before 255 blocks can overflow them.
// Each stops where fewer than a block and one byte are left, with `p` moved there.
#if defined(FUNDTAGE_AVX2)
FUNDTAGE_TARGET_AVX2 qsizetype countBreaksAvx2(const char *&p, const char *e)
{
    qsizetype n = 0;
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    while (e - p >= 33) {
        __m256i acc = zero;
        for (int k = 0; k < 255 && e - p >= 33; ++k, p += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 1));
            const __m256i isCr = _mm256_cmpeq_epi8(v, cr);
            const __m256i pair = _mm256_and_si256(isCr, _mm256_cmpeq_epi8(next, lf));
            acc = _mm256_sub_epi8(acc, _mm256_or_si256(isCr, _mm256_cmpeq_epi8(v, lf)));
            acc = _mm256_add_epi8(acc, pair);
        }
        const __m256i sums = _mm256_sad_epu8(acc, zero);
        n += qsizetype(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                       _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
    }
    return n;
}
#endif

#if defined(FUNDTAGE_SSE2)
qsizetype countBreaksSse2(const char *&p, const char *e)
{
    qsizetype n = 0;
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (e - p >= 17) {
        __m128i acc = zero;
        for (int k = 0; k < 255 && e - p >= 17; ++k, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
            const __m128i isCr = _mm_cmpeq_epi8(v, cr);
            const __m128i pair = _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lf));
            acc = _mm_sub_epi8(acc, _mm_or_si128(isCr, _mm_cmpeq_epi8(v, lf)));
            acc = _mm_add_epi8(acc, pair);
        }
        const __m128i sums = _mm_sad_epu8(acc, zero);
        n += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
    return n;
}
#endif

// The number of line breaks in [p, e): every CR and every LF, a CR directly followed by an LF once. The
// caller sees to it that [p, e) does not start with the LF of a pair whose CR lies before it.
qsizetype countBreaks(const char *p, const char *e)
{
    qsizetype n = 0;
#if defined(FUNDTAGE_AVX2)
    if (useAvx2())
        n += countBreaksAvx2(p, e);
#endif
#if defined(FUNDTAGE_SSE2)
    if (useSse2())
        n += countBreaksSse2(p, e);
#endif
    for (; p < e; ++p) {
        if (*p == '\n' || (*p == '\r' && !(p + 1 < e && p[1] == '\n')))
            ++n;
    }
    return n;
}

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The vectorised searches for the first CR or LF; each returns nullptr with `p` moved to where fewer than a
// block are left.
#if defined(FUNDTAGE_AVX2)
FUNDTAGE_TARGET_AVX2 const char *findBreakAvx2(const char *&p, const char *e)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    for (; e - p >= 32; p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const auto hits = unsigned(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf))));
        if (hits != 0)
            return p + std::countr_zero(hits);
    }
    return nullptr;
}
#endif

#if defined(FUNDTAGE_SSE2)
const char *findBreakSse2(const char *&p, const char *e)
{
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; e - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const auto hits =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (hits != 0)
            return p + std::countr_zero(hits);
    }
    return nullptr;
}
#endif

// The first CR or LF in [p, e), or e.
const char *findBreak(const char *p, const char *e)
{
#if defined(FUNDTAGE_AVX2)
    if (useAvx2()) {
        if (const char *hit = findBreakAvx2(p, e))
            return hit;
    }
#endif
#if defined(FUNDTAGE_SSE2)
    if (useSse2()) {
        if (const char *hit = findBreakSse2(p, e))
            return hit;
    }
#endif
    while (p < e && !isBreak(*p))
        ++p;
    return p;
}

// Whether nothing but blanks follows the start tag that begins at `at`: a log start as an export has it, on
// a line of its own, with the log's date and type on the lines after.
template <typename Char> bool onlyStartTagFollows(const Char *at, const Char *end)
{
    const Char *close = std::find(at, end, Char('>'));
    return close != end &&
           std::all_of(close + 1, end, [](Char c) { return c == Char(' ') || c == Char('\t'); });
}

// The length of the UTF-8 sequence that `lead` starts; 1 for a byte that starts none, which the validator
// then rejects.
int sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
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

// QString::fromUtf8 drops a byte-order mark at the start of what it decodes. Only the file's first one is a
// mark; anywhere else (a line that begins with one, a file that was joined from two) it is a character of the
// text, U+FEFF, and positions counted in the line depend on it. Broken sequences become U+FFFD.
QString fromUtf8KeepingBom(const char *s, qsizetype n)
{
    QString text = QString::fromUtf8(s, n);
    if (n >= 3 && std::memcmp(s, "\xEF\xBB\xBF", 3) == 0)
        text.prepend(QChar(0xFEFF));
    return text;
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

bool startsWith(const char *data, qsizetype size, std::string_view prefix)
{
    return size >= qsizetype(prefix.size()) && std::memcmp(data, prefix.data(), prefix.size()) == 0;
}

// ZIP archives begin with a local file header, or with the end record when they hold nothing.
bool isZipArchive(const char *data, qsizetype size)
{
    return startsWith(data, size, "PK\x03\x04") || startsWith(data, size, "PK\x05\x06");
}

class MemorySource : public ByteSource
{
public:
    MemorySource(const QByteArray &bytes) : m_bytes(bytes) {}
    qsizetype read(char *buffer, qsizetype size) override
    {
        const qsizetype n = std::min(size, m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 seek(qint64 offset, int whence) override
    {
        const qint64 to = offset + (whence == SEEK_CUR ? m_at : whence == SEEK_END ? m_bytes.size() : 0);
        if (to < 0)
            return -1;
        m_at = std::min<qsizetype>(to, m_bytes.size());
        return to;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};

} // namespace

// Whether the bytes fed to it, read by read, are valid UTF-8. Once a file is larger than one read, the check
// runs on a thread of its own beside the line pass: on two cores it then costs no wall time, where it took
// about a sixth of the pass's. Each read is checked while the pass walks it; the next read goes into the
// other of the loader's two buffers, and adding it waits until the check of the one before is done.
class Utf8Check
{
public:
    Utf8Check() = default;
    Utf8Check(const Utf8Check &) = delete;
    Utf8Check &operator=(const Utf8Check &) = delete;
    ~Utf8Check()
    {
        if (m_worker.joinable()) {
            {
                const std::lock_guard lock(m_mutex);
                m_stop = true;
            }
            m_wake.notify_all();
            m_worker.join();
        }
    }

    void add(const char *data, qsizetype size)
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(data);
        if (!m_started) {
            // The first read is checked here: a file that fits in it never starts the thread.
            m_started = true;
            check(bytes, size);
            return;
        }
        if (!m_worker.joinable())
            m_worker = std::thread([this] { work(); });
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_job == nullptr; });
        m_job = bytes;
        m_jobSize = size;
        lock.unlock();
        m_wake.notify_one();
    }

    // Waits for the checks still running.
    bool valid()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_job == nullptr; });
        return m_valid && m_carryLength == 0;
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_job != nullptr; });
            if (m_stop)
                return;
            const unsigned char *job = m_job;
            const qsizetype size = m_jobSize;
            lock.unlock();
            check(job, size);
            lock.lock();
            m_job = nullptr;
            m_done.notify_all();
        }
    }

    void check(const unsigned char *s, qsizetype n)
    {
        if (!m_valid)
            return;
        if (m_carryLength > 0) {
            // Complete the sequence that the previous read cut off.
            const int need = sequenceLength(m_carry[0]);
            const qsizetype take = std::min<qsizetype>(need - m_carryLength, n);
            std::memcpy(m_carry + m_carryLength, s, size_t(take));
            m_carryLength += int(take);
            s += take;
            n -= take;
            if (m_carryLength < need)
                return;
            m_carryLength = 0;
            if (!QByteArrayView(m_carry, need).isValidUtf8()) {
                m_valid = false;
                return;
            }
        }
        // A sequence at the end that the next read completes.
        qsizetype cut = n;
        for (qsizetype k = 1; k <= 3 && k <= n; ++k) {
            const unsigned char c = s[n - k];
            if ((c & 0xC0) == 0x80)
                continue;
            if (c >= 0xC0 && sequenceLength(c) > k)
                cut = n - k;
            break;
        }
        // Qt's validator goes through ASCII sixteen bytes at a time, and exports are mostly ASCII.
        if (!QByteArrayView(s, cut).isValidUtf8()) {
            m_valid = false;
            return;
        }
        m_carryLength = int(n - cut);
        std::memcpy(m_carry, s + cut, size_t(n - cut));
    }

    bool m_started = false;
    bool m_valid = true;
    unsigned char m_carry[4] = {};
    int m_carryLength = 0;

    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const unsigned char *m_job = nullptr;
    qsizetype m_jobSize = 0;
    bool m_stop = false;
};

// The one pass over 8-bit text (UTF-8 or Windows-1252), fed read by read. Lines that need no look are
// passed over at the speed of counting their breaks; only the lines around a hit are walked.
class LinePass
{
public:
    // Without `check` the text is UTF-8 whatever it holds.
    LinePass(TextFile &out, Utf8Check *check) : m_out(out), m_check(check) {}

    // The bytes must stay as they are until the next read's have been fed: the check may still be reading.
    void feed(const char *data, qsizetype size)
    {
        if (m_check)
            m_check->add(data, size);
        if (m_ended)
            return;
        const char *p = data;
        const char *e = data + size;
        if (const void *nul = std::memchr(data, 0, size_t(size))) {
            e = static_cast<const char *>(nul);
            m_ended = true;
        }
        if (m_skipLf) {
            m_skipLf = false;
            if (p < e && *p == '\n')
                ++p;
        }
        m_nextLog = m_nextFinder = nullptr;
        // A walked line that begins with this read lies in it until the read ends.
        m_lineBegin = m_slow && !m_lineHasBytes ? p : nullptr;
        while (p < e)
            p = m_slow ? walkLine(p, e) : skipLines(p, e);
        if (!m_ended && size > 0 && data[size - 1] == '\r')
            m_skipLf = true;
    }

    void finish()
    {
        if (m_lineHasBytes) {
            if (!m_slow)
                startWalk(false, nullptr, nullptr);
            endLine(m_current);
        }
        m_out.m_lineCount = m_line;
        if (m_check && !m_check->valid())
            m_out.m_encoding = TextFile::Encoding::Windows1252;
    }

private:
    bool finderCandidate(qsizetype line) const
    {
        return m_out.m_finderLine < 0 && line >= TextFile::kFirstBodyLine;
    }
    bool wanted(qsizetype line) const { return line == 2 || line <= m_captureUntil; }
    // The line three after the log start whose finder line has not passed yet; walked, not kept.
    bool finderOfLog(qsizetype line) const
    {
        return m_finderSlot < m_out.m_logStarts.size() && m_out.m_logStarts[m_finderSlot] + 3 == line;
    }

    // Whether the current line is walked from its start, and whether its bytes are needed (and so gathered
    // where a read boundary cuts it).
    void beginLine()
    {
        m_slow = m_line < TextFile::kFirstBodyLine || wanted(m_line) || finderOfLog(m_line);
        m_gather = wanted(m_line) || finderCandidate(m_line) || finderOfLog(m_line);
        m_knownLogStart = false;
    }

    // Switches to walking the current line from a hit on; its bytes before the hit are those carried from
    // earlier reads and [from, to).
    void startWalk(bool logStart, const char *from, const char *to)
    {
        m_slow = true;
        m_knownLogStart = logStart;
        // A log start's line is needed for the look at what follows its tag.
        m_gather = wanted(m_line) || finderCandidate(m_line) || logStart;
        if (m_partial.isEmpty() && from != nullptr) {
            // The line begins in this read: the tag at `to` is its first.
            m_lineBegin = from;
            m_tagOffset = logStart ? to - from : -1;
        } else {
            m_lineBegin = nullptr;
            m_tagOffset = -1;
            if (m_gather) {
                m_current = m_partial;
                if (from != to)
                    m_current.append(from, to - from);
            }
        }
        m_partial.clear();
    }

    // A line that lies whole in this read is looked at where it stands; only one that a read boundary cuts is
    // gathered, and only if its bytes are needed.
    const char *walkLine(const char *p, const char *e)
    {
        const char *b = findBreak(p, e);
        if (b > p)
            m_lineHasBytes = true;
        if (b == e) {
            if (m_gather) {
                const char *from = m_lineBegin ? m_lineBegin : p;
                m_current.append(from, e - from);
            }
            m_lineBegin = nullptr;
            m_tagOffset = -1;
            return e;
        }
        const char *next = b + 1;
        if (*b == '\r' && next < e && *next == '\n')
            ++next;
        if (m_lineBegin) {
            endLine(QByteArrayView(m_lineBegin, b));
        } else {
            if (m_gather)
                m_current.append(p, b - p);
            endLine(m_current);
        }
        m_lineBegin = next;
        return next;
    }

    // `text` is the line's bytes when it is gathered or lies in the read, else empty.
    void endLine(QByteArrayView text)
    {
        const qsizetype line = m_line;
        bool logStart = m_knownLogStart;
        bool finder = false;
        if (m_gather && line >= TextFile::kFirstBodyLine) {
            logStart = logStart || contains(text, kLogStart);
            finder = finderCandidate(line) && contains(text, kFinderTag);
        }
        if (wanted(line) || finder) {
            m_out.keep(line, text);
        }
        if (finder)
            m_out.m_finderLine = line;
        if (finderOfLog(line)) {
            if (contains(text, kFinderTag))
                m_out.m_logFinders[m_finderSlot] = internFinderLine(text);
            ++m_finderSlot;
        }
        if (logStart) {
            m_out.m_logStarts.push_back(line);
            m_out.m_logFinders.push_back(-1);
            m_captureUntil = line + 2;
            const char *end = text.data() + text.size();
            const char *at =
                m_tagOffset >= 0 ? text.data() + m_tagOffset : findBytes(text.data(), end, kLogStart);
            if (at != end && onlyStartTagFollows(at, end))
                ++m_out.m_ownLineLogStarts;
        }
        // Emptied, not released: the next walked line reuses the memory.
        m_current.resize(0);
        m_partial.resize(0);
        m_tagOffset = -1;
        m_lineHasBytes = false;
        m_seam = false;
        ++m_line;
        beginLine();
    }

    // In an export every log's finder line is the same: the last one is compared first, and only a line that
    // differs from it is copied for the look-up.
    qint32 internFinderLine(QByteArrayView text)
    {
        std::vector<QByteArray> &lines = m_out.m_logFinderLines;
        if (!lines.empty() && QByteArrayView(lines[size_t(m_lastFinder)]) == text)
            return m_lastFinder;
        const QByteArray bytes = text.toByteArray();
        const auto known = m_finderIndex.constFind(bytes);
        if (known != m_finderIndex.cend())
            return m_lastFinder = *known;
        m_lastFinder = qint32(lines.size());
        lines.push_back(bytes);
        m_finderIndex.insert(bytes, m_lastFinder);
        return m_lastFinder;
    }

    // Passes over lines that nobody asks for, up to the next line that may hold a needle.
    const char *skipLines(const char *p, const char *e)
    {
        const bool lookForFinder = m_out.m_finderLine < 0;
        if (m_seam) {
            // A needle that began in the previous read: the carried end of the line and this read's start.
            m_seam = false;
            const char *headEnd = p;
            while (headEnd < e && headEnd - p < kSeam && !isBreak(*headEnd))
                ++headEnd;
            QByteArray seam = m_partial.right(kSeam);
            seam.append(p, headEnd - p);
            const bool log = contains(seam, kLogStart);
            if (log || (lookForFinder && contains(seam, kFinderTag))) {
                startWalk(log, nullptr, nullptr);
                return p;
            }
        }
        // A hit found earlier in this read stays good until the walk has passed it.
        if (!m_nextLog || m_nextLog < p)
            m_nextLog = findBytes(p, e, kLogStart);
        if (!lookForFinder)
            m_nextFinder = e;
        else if (!m_nextFinder || m_nextFinder < p)
            m_nextFinder = findBytes(p, e, kFinderTag);
        const char *hit = std::min(m_nextLog, m_nextFinder);

        const qsizetype breaks = countBreaks(p, hit);
        const char *lineStart = hit;
        while (lineStart > p && !isBreak(lineStart[-1]))
            --lineStart;
        if (breaks > 0) {
            m_line += breaks;
            m_partial.clear();
            m_lineHasBytes = false;
        }
        if (hit != e) {
            startWalk(hit == m_nextLog, lineStart, hit);
            m_lineHasBytes = true;
            return hit;
        }
        // The read ends inside a line: keep what a later hit in it may need.
        if (lineStart < e) {
            m_lineHasBytes = true;
            m_partial.append(lineStart, e - lineStart);
            if (!finderCandidate(m_line) && m_partial.size() > kSeam)
                m_partial = m_partial.right(kSeam);
        }
        m_seam = m_lineHasBytes;
        return e;
    }

    TextFile &m_out;
    qsizetype m_line = 0;
    qsizetype m_captureUntil = -1; // the last line two lines after a log start
    size_t m_finderSlot = 0;       // the first log start whose finder line is still to come
    qint32 m_lastFinder = 0;
    QHash<QByteArray, qint32> m_finderIndex;
    bool m_lineHasBytes = false;
    bool m_slow = true;
    bool m_gather = false;
    bool m_knownLogStart = false;
    bool m_seam = false;
    bool m_skipLf = false;
    bool m_ended = false;
    QByteArray m_current;              // the walked line's bytes, when a read boundary cut it
    const char *m_lineBegin = nullptr; // where the walked line begins in this read, if it does
    qsizetype m_tagOffset = -1;        // where the log start's tag begins in the line, if known
    QByteArray m_partial;              // the skipped line's bytes from earlier reads, or their end
    const char *m_nextLog = nullptr;
    const char *m_nextFinder = nullptr;

    Utf8Check *m_check;
};

// The slower path for UTF-16: the whole text decoded, then the same lines kept.
class Utf16Lines
{
public:
    static void keep(TextFile &out, const QString &text)
    {
        const auto *d = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype size = std::find(d, d + text.size(), u'\0') - d;
        const QStringView all(d, size);
        const auto finder = QLatin1StringView(kFinderTag.data(), qsizetype(kFinderTag.size()));
        const auto logStart = QLatin1StringView(kLogStart.data(), qsizetype(kLogStart.size()));
        qsizetype line = 0, captureUntil = -1;
        size_t finderSlot = 0;
        QHash<QByteArray, qint32> finderIndex;
        for (qsizetype p = 0; p < size; ++line) {
            qsizetype b = p;
            while (b < size && d[b] != u'\r' && d[b] != u'\n')
                ++b;
            const QStringView current = all.sliced(p, b - p);
            const bool body = line >= TextFile::kFirstBodyLine;
            const bool isFinder = body && out.m_finderLine < 0 && current.contains(finder);
            if (line == 2 || line <= captureUntil || isFinder) {
                out.m_kept.push_back({qint32(line), qint32(current.size()), qint32(out.m_texts.size()), 0});
                out.m_texts.push_back(current.toString());
            }
            if (isFinder)
                out.m_finderLine = line;
            if (finderSlot < out.m_logStarts.size() && out.m_logStarts[finderSlot] + 3 == line) {
                if (current.contains(finder)) {
                    const QByteArray units(reinterpret_cast<const char *>(current.utf16()),
                                           current.size() * 2);
                    const auto known = finderIndex.constFind(units);
                    if (known != finderIndex.cend()) {
                        out.m_logFinders[finderSlot] = *known;
                    } else {
                        out.m_logFinders[finderSlot] = qint32(out.m_logFinderLines.size());
                        finderIndex.insert(units, qint32(out.m_logFinderLines.size()));
                        out.m_logFinderLines.push_back(units);
                    }
                }
                ++finderSlot;
            }
            const qsizetype at = body ? current.indexOf(logStart) : -1;
            if (at >= 0) {
                out.m_logStarts.push_back(line);
                out.m_logFinders.push_back(-1);
                captureUntil = line + 2;
                if (onlyStartTagFollows(current.utf16() + at, current.utf16() + current.size()))
                    ++out.m_ownLineLogStarts;
            }
            p = (b < size && d[b] == u'\r' && b + 1 < size && d[b + 1] == u'\n') ? b + 2 : b + 1;
        }
        out.m_lineCount = line;
    }
};

TextFile TextFile::read(ByteSource &source, const QString &path, qsizetype readSize, bool archiveAllowed)
{
    readSize = std::max<qsizetype>(readSize, 1);
    QByteArray buffer(std::max<qsizetype>(readSize, 4), Qt::Uninitialized);
    char *buf = buffer.data();
    // The first bytes decide what the content is: a byte-order mark, an archive's signature.
    qsizetype have = 0;
    while (have < 4) {
        const qsizetype got = source.read(buf + have, std::min(readSize, buffer.size() - have));
        if (got == 0)
            break;
        have += got;
    }

    if (archiveAllowed && isZipArchive(buf, have)) {
        TextFile file;
        readZipMember(source, QByteArray(buf, have), path,
                      [&](ByteSource &member) { file = read(member, path, readSize, false); });
        return file;
    }

    TextFile out;
    out.m_path = path;
    out.m_firstBytes = QByteArray(buf, std::min<qsizetype>(have, 4));
    if (startsWith(buf, have, "\xFF\xFE") || startsWith(buf, have, "\xFE\xFF")) {
        const bool bigEndian = buf[0] == '\xFE';
        QByteArray all(buf + 2, have - 2);
        for (qsizetype got; (got = source.read(buf, readSize)) > 0;)
            all.append(buf, got);
        out.m_encoding = Encoding::Utf16;
        Utf16Lines::keep(out, fromUtf16(all.constData(), all.size(), bigEndian));
        return out;
    }

    // With the mark the file is UTF-8 whatever it holds; without, only if all of it is valid.
    const bool bom = startsWith(buf, have, "\xEF\xBB\xBF");
    // Two buffers in turn: the check may still read the one before. Both outlive the check's thread.
    QByteArray second(buffer.size(), Qt::Uninitialized);
    char *buffers[2] = {second.data(), buf};
    Utf8Check check;
    LinePass pass(out, bom ? nullptr : &check);
    pass.feed(buf + (bom ? 3 : 0), have - (bom ? 3 : 0));
    for (int k = 0;; k ^= 1) {
        const qsizetype got = source.read(buffers[k], readSize);
        if (got == 0)
            break;
        pass.feed(buffers[k], got);
    }
    pass.finish();
    return out;
}

TextFile TextFile::load(const QString &path, qsizetype readSize)
{
    const std::unique_ptr<ByteSource> source = openSource(path);
    return read(*source, path, readSize, true);
}

TextFile TextFile::fromBytes(const QByteArray &bytes, qsizetype readSize)
{
    MemorySource source(bytes);
    return read(source, QString(), readSize, true);
}

QString TextFile::line(qsizetype index) const
{
    if (index < 0 || index >= m_lineCount)
        throw RunError::index(index, m_lineCount, m_path);
    // The scan asks for the lines in file order, a log's two lines after each other: the line found last and
    // its next ones are looked at before the whole list is searched.
    auto it = m_kept.end();
    for (size_t k = m_lastFound > 0 ? m_lastFound - 1 : 0; k < m_kept.size() && k <= m_lastFound + 2; ++k) {
        if (m_kept[k].line == index) {
            it = m_kept.begin() + qsizetype(k);
            break;
        }
    }
    if (it == m_kept.end())
        it = std::lower_bound(m_kept.begin(), m_kept.end(), index,
                              [](const Kept &k, qsizetype line) { return k.line < line; });
    m_lastFound = size_t(it - m_kept.begin());
    // Only a kept line can be asked for; any other is a fault of the caller, and gives nothing.
    Q_ASSERT(it != m_kept.end() && it->line == index);
    if (it == m_kept.end() || it->line != index)
        return QString();
    if (m_encoding == Encoding::Utf16)
        return m_texts[size_t(it->block)];
    const char *bytes = m_blocks[size_t(it->block)].constData() + it->offset;
    return m_encoding == Encoding::Utf8 ? fromUtf8KeepingBom(bytes, it->size)
                                        : fromWindows1252(bytes, it->size);
}

QString TextFile::logFinderLine(qint32 index) const
{
    const QByteArray &bytes = m_logFinderLines[size_t(index)];
    switch (m_encoding) {
    case Encoding::Utf16:
        return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    case Encoding::Utf8:
        return fromUtf8KeepingBom(bytes.constData(), bytes.size());
    case Encoding::Windows1252:
        break;
    }
    return fromWindows1252(bytes.constData(), bytes.size());
}

void TextFile::keep(qsizetype line, QByteArrayView bytes)
{
    // Beyond 32 bits of lines or of one line's bytes the file is more than the run can hold.
    constexpr qsizetype kMost = std::numeric_limits<qint32>::max();
    if (line > kMost || bytes.size() > kMost)
        throw std::bad_alloc();
    constexpr qsizetype kBlock = qsizetype(1) << 20;
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < bytes.size()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlock, bytes.size()));
    }
    QByteArray &block = m_blocks.back();
    m_kept.push_back({qint32(line), qint32(bytes.size()), qint32(m_blocks.size() - 1), qint32(block.size())});
    block.append(bytes);
}

void TextSearch::force(Path path)
{
    forcedPath.store(path, std::memory_order_relaxed);
}
