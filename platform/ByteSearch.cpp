#include "ByteSearch.h"

#include "VectorPaths.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>

namespace {

// From this length on the portable path builds a Boyer-Moore-Horspool table.
constexpr qsizetype kLongHaystack = 1024;
// The most needles the vector paths look for at once.
constexpr size_t kMostNeedles = 4;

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

// Several needles in one pass: a position is a candidate where one needle's first byte and one more of it
// hold; the candidates of all needles are joined per block and each, in order, is compared with every needle,
// so that the first position where one of them begins is the hit. `longest` bounds the blocks so that every
// needle's bytes lie in the text. The count of needles is a template argument, so that each needle's bytes
// stay in registers and its tests are unrolled; needles that begin with the same byte (the pass's all begin
// with '<') share the test of it, and a block without that byte, as text between the tags mostly is for long
// stretches (a description, a log's text escape theirs), costs one compare.

// The byte of a needle that the vector paths test besides its first: the third last (the second of a needle
// of three). In export text it is rarer at its place than the last ('>' ends many tags), and alone it lets
// nearly as few positions through as the last and the third last together, at half the compares.
qsizetype probeOffset(std::string_view needle)
{
    return std::max(qsizetype(needle.size()) - 3, qsizetype(1));
}

// The first of `candidates` (a bit for each position from `block` on) where a needle stands, or nullptr.
template <size_t K>
const char *firstStanding(const char *block, unsigned candidates, std::span<const std::string_view> needles)
{
    for (; candidates != 0; candidates &= candidates - 1) {
        const char *at = block + std::countr_zero(candidates);
        for (size_t i = 0; i < K; ++i) {
            if (TextSearch::standsAt(at, needles[i]))
                return at;
        }
    }
    return nullptr;
}

#if defined(FUNDTAGE_AVX2)
FUNDTAGE_TARGET_AVX2 inline __m256i loadAvx2(const char *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

template <size_t K, bool SharedFirst> struct CandidatesAvx2
{
    __m256i first[K], probe[K];
    qsizetype probeAt[K];

    FUNDTAGE_TARGET_AVX2 explicit CandidatesAvx2(std::span<const std::string_view> needles)
    {
        for (size_t i = 0; i < K; ++i) {
            probeAt[i] = probeOffset(needles[i]);
            first[i] = _mm256_set1_epi8(needles[i].front());
            probe[i] = _mm256_set1_epi8(needles[i][size_t(probeAt[i])]);
        }
    }

    // The candidates of the block at `p`, whose bytes are `head`; where the needles share their first byte,
    // `atFirst` marks it.
    FUNDTAGE_TARGET_AVX2 unsigned of(const char *p, __m256i head, __m256i atFirst) const
    {
        __m256i any = _mm256_setzero_si256();
        for (size_t i = 0; i < K; ++i) {
            __m256i match = _mm256_cmpeq_epi8(loadAvx2(p + probeAt[i]), probe[i]);
            if (!SharedFirst)
                match = _mm256_and_si256(match, _mm256_cmpeq_epi8(head, first[i]));
            any = i == 0 ? match : _mm256_or_si256(any, match);
        }
        if (SharedFirst)
            any = _mm256_and_si256(any, atFirst);
        return unsigned(_mm256_movemask_epi8(any));
    }

    // The first hit in the block at `p`, or nullptr.
    FUNDTAGE_TARGET_AVX2 const char *hitIn(const char *p, std::span<const std::string_view> needles) const
    {
        const __m256i head = loadAvx2(p);
        const __m256i atFirst = _mm256_cmpeq_epi8(head, first[0]);
        if (SharedFirst && _mm256_testz_si256(atFirst, atFirst))
            return nullptr;
        const unsigned at = of(p, head, atFirst);
        if (at == 0) [[likely]]
            return nullptr;
        return firstStanding<K>(p, at, needles);
    }
};

template <size_t K, bool SharedFirst>
FUNDTAGE_TARGET_AVX2 const char *findFirstAvx2(const char *&from, const char *end,
                                               std::span<const std::string_view> needles, qsizetype longest)
{
    const CandidatesAvx2<K, SharedFirst> candidates(needles);
    const char *p = from;
    const char *hit = nullptr;
    // Each loop runs up to the last start of its blocks whose needles end in the text, and only where there
    // is one, so that no pointer is formed before the text.
    if (SharedFirst && end - p >= longest + 127) {
        // Four blocks a round, for fewer steps of the loop over text without the shared byte.
        for (const char *const last = end - (longest + 127); p <= last; p += 128) {
            if ((hit = candidates.hitIn(p, needles)) || (hit = candidates.hitIn(p + 32, needles)) ||
                (hit = candidates.hitIn(p + 64, needles)) || (hit = candidates.hitIn(p + 96, needles)))
                return hit;
        }
    }
    if (end - p >= longest + 31) {
        for (const char *const last = end - (longest + 31); p <= last; p += 32) {
            if ((hit = candidates.hitIn(p, needles)))
                return hit;
        }
    }
    from = p;
    return nullptr;
}

#endif

#if defined(FUNDTAGE_SSE2)
inline __m128i loadSse2(const char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

template <size_t K, bool SharedFirst> struct CandidatesSse2
{
    __m128i first[K], probe[K];
    qsizetype probeAt[K];

    explicit CandidatesSse2(std::span<const std::string_view> needles)
    {
        for (size_t i = 0; i < K; ++i) {
            probeAt[i] = probeOffset(needles[i]);
            first[i] = _mm_set1_epi8(needles[i].front());
            probe[i] = _mm_set1_epi8(needles[i][size_t(probeAt[i])]);
        }
    }

    unsigned of(const char *p, __m128i head, __m128i atFirst) const
    {
        __m128i any = _mm_setzero_si128();
        for (size_t i = 0; i < K; ++i) {
            __m128i match = _mm_cmpeq_epi8(loadSse2(p + probeAt[i]), probe[i]);
            if (!SharedFirst)
                match = _mm_and_si128(match, _mm_cmpeq_epi8(head, first[i]));
            any = i == 0 ? match : _mm_or_si128(any, match);
        }
        if (SharedFirst)
            any = _mm_and_si128(any, atFirst);
        return unsigned(_mm_movemask_epi8(any));
    }

    const char *hitIn(const char *p, std::span<const std::string_view> needles) const
    {
        const __m128i head = loadSse2(p);
        const __m128i atFirst = _mm_cmpeq_epi8(head, first[0]);
        if (SharedFirst && _mm_movemask_epi8(atFirst) == 0)
            return nullptr;
        const unsigned at = of(p, head, atFirst);
        if (at == 0) [[likely]]
            return nullptr;
        return firstStanding<K>(p, at, needles);
    }
};

template <size_t K, bool SharedFirst>
const char *findFirstSse2(const char *&from, const char *end, std::span<const std::string_view> needles,
                          qsizetype longest)
{
    const CandidatesSse2<K, SharedFirst> candidates(needles);
    const char *p = from;
    const char *hit = nullptr;
    if (SharedFirst && end - p >= longest + 63) {
        for (const char *const last = end - (longest + 63); p <= last; p += 64) {
            if ((hit = candidates.hitIn(p, needles)) || (hit = candidates.hitIn(p + 16, needles)) ||
                (hit = candidates.hitIn(p + 32, needles)) || (hit = candidates.hitIn(p + 48, needles)))
                return hit;
        }
    }
    if (end - p >= longest + 15) {
        for (const char *const last = end - (longest + 15); p <= last; p += 16) {
            if ((hit = candidates.hitIn(p, needles)))
                return hit;
        }
    }
    from = p;
    return nullptr;
}

#endif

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

// A search by the needle's first byte: the library's byte search finds each candidate, and the rest is
// compared there. Where a line is short and its needle long, a compare at every position costs more.
const char *findByFirstByte(const char *begin, const char *end, std::string_view needle)
{
    const size_t at = std::string_view(begin, size_t(end - begin)).find(needle);
    return at == std::string_view::npos ? end : begin + at;
}

} // namespace

const char *TextSearch::findBytes(const char *begin, const char *end, std::string_view needle)
{
    const auto m = qsizetype(needle.size());
    if (m < 3 || end - begin < m)
        return findByFirstByte(begin, end, needle);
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
    // After a vector path fewer than a block and the needle are left, and a line looked at is mostly short:
    // too few bytes to pay for a searcher's table.
    if (p != begin || end - p < kLongHaystack)
        return findByFirstByte(p, end, needle);
    return std::search(p, end, std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
}

bool TextSearch::contains(QByteArrayView bytes, std::string_view needle)
{
    const char *end = bytes.data() + bytes.size();
    return findBytes(bytes.data(), end, needle) != end;
}

namespace {

// Each needle in turn from `p`, each only up to where the best hit so far begins.
const char *findEachInTurn(const char *p, const char *end, std::span<const std::string_view> needles)
{
    const char *best = end;
    for (const std::string_view needle : needles) {
        const char *until = end - best > qsizetype(needle.size()) ? best + needle.size() - 1 : end;
        const char *hit = TextSearch::findBytes(p, until, needle);
        if (hit != until)
            best = std::min(best, hit);
    }
    return best;
}

// findFirst() for K needles: the pass asks for the next needle thousands of times, often a few hundred bytes
// on, so that what is found out about the needles per call counts as well.
template <size_t K>
const char *findFirstOf(const char *begin, const char *end, std::span<const std::string_view> needles)
{
    qsizetype longest = 0;
    bool vectorised = true;
    for (size_t i = 0; i < K; ++i) {
        longest = std::max(longest, qsizetype(needles[i].size()));
        vectorised = vectorised && needles[i].size() >= 3;
    }
    const char *p = begin;
    if (vectorised) {
        bool shared = true;
        for (size_t i = 1; i < K; ++i)
            shared = shared && needles[i].front() == needles[0].front();
#if defined(FUNDTAGE_AVX2)
        if (TextSearch::useAvx2()) {
            if (const char *hit = shared ? findFirstAvx2<K, true>(p, end, needles, longest)
                                         : findFirstAvx2<K, false>(p, end, needles, longest))
                return hit;
        }
#endif
#if defined(FUNDTAGE_SSE2)
        if (TextSearch::useSse2()) {
            if (const char *hit = shared ? findFirstSse2<K, true>(p, end, needles, longest)
                                         : findFirstSse2<K, false>(p, end, needles, longest))
                return hit;
        }
#endif
    }
    return findEachInTurn(p, end, needles);
}

} // namespace

const char *TextSearch::findFirst(const char *begin, const char *end,
                                  std::span<const std::string_view> needles)
{
    static_assert(kMostNeedles == 4);
    switch (needles.size()) {
    case 1:
        return findFirstOf<1>(begin, end, needles);
    case 2:
        return findFirstOf<2>(begin, end, needles);
    case 3:
        return findFirstOf<3>(begin, end, needles);
    case 4:
        return findFirstOf<4>(begin, end, needles);
    default:
        return findEachInTurn(begin, end, needles);
    }
}

qsizetype TextSearch::countBreaks(const char *p, const char *e)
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

namespace {

const char *findBreakPortable(const char *p, const char *e)
{
    while (p < e && !TextSearch::isBreak(*p))
        ++p;
    return p;
}

#if defined(FUNDTAGE_SSE2)
const char *findBreakFromSse2(const char *p, const char *e)
{
    if (const char *hit = findBreakSse2(p, e))
        return hit;
    return findBreakPortable(p, e);
}
#endif

#if defined(FUNDTAGE_AVX2)
const char *findBreakFromAvx2(const char *p, const char *e)
{
    if (const char *hit = findBreakAvx2(p, e))
        return hit;
    return findBreakFromSse2(p, e);
}
#endif

} // namespace

TextSearch::BreakFunction TextSearch::breakFunction()
{
#if defined(FUNDTAGE_AVX2)
    if (useAvx2())
        return findBreakFromAvx2;
#endif
#if defined(FUNDTAGE_SSE2)
    if (useSse2())
        return findBreakFromSse2;
#endif
    return findBreakPortable;
}

const char *TextSearch::findBreak(const char *p, const char *e)
{
    return breakFunction()(p, e);
}

namespace {

std::atomic<TextSearch::Path> forcedPath{TextSearch::Path::Best};

// Asked while the program's static data are set up, which may be before the compiler's own detection has run:
// hence the explicit init.
#if defined(FUNDTAGE_AVX2)
const bool kHaveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

void TextSearch::force(Path path)
{
    forcedPath.store(path, std::memory_order_relaxed);
}

bool TextSearch::useSse2()
{
    return forcedPath.load(std::memory_order_relaxed) != Path::Portable;
}

bool TextSearch::useAvx2()
{
#if defined(FUNDTAGE_AVX2)
    return kHaveAvx2 && forcedPath.load(std::memory_order_relaxed) == Path::Best;
#else
    return false;
#endif
}
