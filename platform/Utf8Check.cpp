#include "Utf8Check.h"

#include "ByteSearch.h"
#include "VectorPaths.h"

#include <QByteArrayView> // for QByteArrayView

#include <algorithm>
#include <cstring>

namespace {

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

#if defined(FUNDTAGE_AVX2)
// Every invalid pair of a byte and the one before it sets a bit that all three look-ups (the earlier byte's
// high and low half, the later byte's high half) agree on; the sequences of three and four bytes add the rule
// that their third and fourth byte must be continuations. The classification is the one Keiser and Lemire
// published
// ("Validating UTF-8 in less than one instruction per byte", 2021).
constexpr unsigned char kTooShort = 1 << 0;
constexpr unsigned char kTooLong = 1 << 1;
constexpr unsigned char kOverlong3 = 1 << 2;
constexpr unsigned char kTooLarge = 1 << 3;
constexpr unsigned char kSurrogate = 1 << 4;
constexpr unsigned char kOverlong2 = 1 << 5;
constexpr unsigned char kTooLarge1000 = 1 << 6;
constexpr unsigned char kOverlong4 = 1 << 6;
constexpr unsigned char kTwoConts = 1 << 7;
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoConts;

FUNDTAGE_TARGET_AVX2 __m256i table(const unsigned char (&t)[16])
{
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t));
    return _mm256_broadcastsi128_si256(half);
}

constexpr unsigned char kByte1High[16] = {
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTooShort | kOverlong2,
    kTooShort,
    kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,
};
constexpr unsigned char kByte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,
    kCarry | kOverlong2,
    kCarry,
    kCarry,
    kCarry | kTooLarge,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
};
constexpr unsigned char kByte2High[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
};

// The block's bytes shifted by n, the first n taken from the end of the block before.
template <int N> FUNDTAGE_TARGET_AVX2 __m256i before(__m256i input, __m256i previous)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

FUNDTAGE_TARGET_AVX2 __m256i highHalves(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

struct Checked
{
    bool valid;
    bool nul; // whether a byte of the blocks is NUL
};

// Checks whole blocks of 32 bytes; returns whether all were valid so far and leaves the last block's state.
FUNDTAGE_TARGET_AVX2 Checked checkBlocks(const unsigned char *s, qsizetype blocks, unsigned char *previous,
                                         bool &previousIncomplete)
{
    const __m256i byte1High = table(kByte1High);
    const __m256i byte1Low = table(kByte1Low);
    const __m256i byte2High = table(kByte2High);
    const __m256i lowNibble = _mm256_set1_epi8(0x0F);
    // A lead byte in the last three places of a block that needs more bytes than the block has left.
    const __m256i incompleteAbove =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, char(0xEF), char(0xDF), char(0xBF));
    __m256i prev = _mm256_load_si256(reinterpret_cast<const __m256i *>(previous));
    __m256i incomplete = previousIncomplete ? _mm256_set1_epi8(1) : _mm256_setzero_si256();
    __m256i error = _mm256_setzero_si256();
    // The least byte of each place over all blocks: 0 in some place only when a block held a NUL.
    __m256i least = _mm256_set1_epi8(-1);
    for (qsizetype k = 0; k < blocks; ++k, s += 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
        least = _mm256_min_epu8(least, input);
        if (_mm256_movemask_epi8(input) == 0) {
            // ASCII: valid unless the block before left a sequence open.
            error = _mm256_or_si256(error, incomplete);
            incomplete = _mm256_setzero_si256();
        } else {
            const __m256i prev1 = before<1>(input, prev);
            const __m256i special = _mm256_and_si256(
                _mm256_and_si256(_mm256_shuffle_epi8(byte1High, highHalves(prev1)),
                                 _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, lowNibble))),
                _mm256_shuffle_epi8(byte2High, highHalves(input)));
            const __m256i third = _mm256_subs_epu8(before<2>(input, prev), _mm256_set1_epi8(0xE0 - 0x80));
            const __m256i fourth = _mm256_subs_epu8(before<3>(input, prev), _mm256_set1_epi8(0xF0 - 0x80));
            const __m256i mustContinue =
                _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
            error = _mm256_or_si256(error, _mm256_xor_si256(mustContinue, special));
            incomplete = _mm256_subs_epu8(input, incompleteAbove);
        }
        prev = input;
    }
    _mm256_store_si256(reinterpret_cast<__m256i *>(previous), prev);
    previousIncomplete = !_mm256_testz_si256(incomplete, incomplete);
    const bool nul = _mm256_movemask_epi8(_mm256_cmpeq_epi8(least, _mm256_setzero_si256())) != 0;
    return {_mm256_testz_si256(error, error) != 0, nul};
}
#endif

qsizetype firstNul(const unsigned char *s, qsizetype n)
{
    return TextSearch::firstNul(reinterpret_cast<const char *>(s), n);
}

} // namespace

Utf8Check::Utf8Check()
{
#if defined(FUNDTAGE_AVX2)
    m_vector = TextSearch::useAvx2();
#endif
}

qsizetype Utf8Check::add(const char *data, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    if (size <= 0)
        return 0;
    if (!m_valid)
        return firstNul(bytes, size);
#if defined(FUNDTAGE_AVX2)
    if (m_vector)
        return addBlocks(bytes, size);
#endif
    addScalar(bytes, size);
    return firstNul(bytes, size);
}

#if defined(FUNDTAGE_AVX2)
// Only the bytes outside whole blocks are searched for a NUL apart; the whole read is searched where a block
// held one, and once the check has failed (a Windows-1252 file), every read is searched on its own again.
qsizetype Utf8Check::addBlocks(const unsigned char *s, qsizetype n)
{
    const unsigned char *const data = s;
    const qsizetype size = n;
    bool nul = false;
    if (m_pendingLength > 0) {
        const qsizetype take = std::min<qsizetype>(32 - m_pendingLength, n);
        std::memcpy(m_pending + m_pendingLength, s, size_t(take));
        nul = std::memchr(s, 0, size_t(take)) != nullptr;
        m_pendingLength += int(take);
        s += take;
        n -= take;
        if (m_pendingLength < 32)
            return nul ? firstNul(data, size) : size;
        m_pendingLength = 0;
        if (!checkBlocks(m_pending, 1, m_previous, m_previousIncomplete).valid) {
            m_valid = false;
            return firstNul(data, size);
        }
    }
    const qsizetype blocks = n / 32;
    const Checked checked = checkBlocks(s, blocks, m_previous, m_previousIncomplete);
    if (!checked.valid) {
        m_valid = false;
        return firstNul(data, size);
    }
    m_pendingLength = int(n - blocks * 32);
    std::memcpy(m_pending, s + blocks * 32, size_t(m_pendingLength));
    nul = nul || checked.nul || std::memchr(m_pending, 0, size_t(m_pendingLength)) != nullptr;
    return nul ? firstNul(data, size) : size;
}
#endif

void Utf8Check::addScalar(const unsigned char *s, qsizetype n)
{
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

bool Utf8Check::valid()
{
    if (!m_valid)
        return false;
#if defined(FUNDTAGE_AVX2)
    if (m_vector) {
        // The bytes short of a block, padded with NULs: a sequence they leave open then fails as one that
        // ASCII cuts short.
        if (m_pendingLength > 0) {
            std::memset(m_pending + m_pendingLength, 0, size_t(32 - m_pendingLength));
            m_pendingLength = 0;
            if (!checkBlocks(m_pending, 1, m_previous, m_previousIncomplete).valid)
                m_valid = false;
        }
        if (m_previousIncomplete)
            m_valid = false;
        return m_valid;
    }
#endif
    return m_carryLength == 0;
}
