#include "CacheRecords.h"

#include <QtEndian> // for qFromLittleEndian, qToLittleEndian

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// A code or name is kept up to this many bytes. Its length stands before it in one byte below kPrefixed; from
// kPrefixed on the byte stands for "GC", with which the codes begin, and the length of the rest;
// kLongLength is followed by the length in two bytes, kUnknownLength marks it as missing.
constexpr qsizetype kLongestText = 0xFFFE;
constexpr quint8 kPrefixed = 0x80;
constexpr quint8 kLongLength = 0xFE;
constexpr quint8 kUnknownLength = 0xFF;
constexpr std::string_view kCodePrefix = "GC";
// A record's bytes: two numbers of up to five bytes, the hidden day with the ratings in four, the code and
// the name with up to three length bytes each.
constexpr qsizetype kLongestRecord = 5 + 5 + 4 + 2 * (3 + kLongestText);
constexpr qsizetype kBlock = MemoryBlocks::kHugePage;
static_assert(kLongestRecord <= kBlock);
// The hidden day, a Julian day up to the year 9999, takes 23 bits; the ratings, (difficulty + 1) * 10 +
// terrain + 1, the next seven, and the archived mark one.
constexpr int kRatingsShift = 23;
constexpr int kArchivedShift = 30;
static_assert(5373484 < (1 << kRatingsShift)); // the Julian day of 9999-12-31

char *putNumber(char *to, quint32 n)
{
    while (n >= 0x80) {
        *to++ = char((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *to++ = char(n);
    return to;
}

quint32 readNumber(const char *&p)
{
    quint32 n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*p++);
        n |= quint32(byte & 0x7F) << shift;
        if (byte < 0x80)
            return n;
    }
}

// The text's length before it, or the mark of a missing one.
char *putText(char *to, QByteArrayView text)
{
    if (text.isNull()) {
        *to++ = char(kUnknownLength);
        return to;
    }
    const qsizetype length = std::min(text.size(), kLongestText);
    const auto prefix = qsizetype(kCodePrefix.size());
    if (length >= prefix && length - prefix < kLongLength - kPrefixed &&
        std::memcmp(text.data(), kCodePrefix.data(), kCodePrefix.size()) == 0) {
        *to++ = char(kPrefixed + (length - prefix));
        std::memcpy(to, text.data() + prefix, size_t(length - prefix));
        return to + (length - prefix);
    }
    if (length < kPrefixed) {
        *to++ = char(length);
    } else {
        *to++ = char(kLongLength);
        *to++ = char(length >> 8);
        *to++ = char(length & 0xFF);
    }
    if (length > 0)
        std::memcpy(to, text.data(), size_t(length));
    return to + length;
}

// Moves `p` past the text at it without making it whole: a name is read without its code, which would cost
// an allocation per cache where the figures read every found cache's name.
void skipText(const char *&p)
{
    const auto first = quint8(*p++);
    if (first == kUnknownLength)
        return;
    qsizetype length = first >= kPrefixed ? first - kPrefixed : first;
    if (first == kLongLength) {
        length = qsizetype(quint8(p[0])) << 8 | quint8(p[1]);
        p += 2;
    }
    p += length;
}

// The text at `p`, null when it is missing; `p` moves past it. A text written without its "GC" is made
// whole in `whole`.
QByteArrayView readText(const char *&p, QByteArray &whole)
{
    const auto first = quint8(*p++);
    if (first == kUnknownLength)
        return {};
    qsizetype length = first;
    if (first == kLongLength) {
        length = qsizetype(quint8(p[0])) << 8 | quint8(p[1]);
        p += 2;
    } else if (first >= kPrefixed) {
        length = first - kPrefixed;
        whole = QByteArray(kCodePrefix.data(), qsizetype(kCodePrefix.size()));
        whole.append(p, length);
        p += length;
        return whole;
    }
    const QByteArrayView text(p, length);
    p += length;
    return text;
}

} // namespace

qint32 CacheRecords::add(const Record &r, QByteArrayView code, QByteArrayView name)
{
    char *const record = newRecord(5 + 5 + 4 + 3 + std::min(code.size(), kLongestText) + 3 +
                                   std::min(name.size(), kLongestText));
    char *p = putNumber(record, r.combination);
    p = putNumber(p, quint32(r.owner + 1));
    const quint32 ratings = quint32((r.difficulty + 1) * 10 + r.terrain + 1);
    const quint32 packed = qToLittleEndian(quint32(r.hidden) | ratings << kRatingsShift |
                                           quint32(r.archived ? 1 : 0) << kArchivedShift);
    std::memcpy(p, &packed, 4);
    p = putText(p + 4, code);
    p = putText(p, name);
    m_blockUsed += p - record;
    return m_count++;
}

// Room for a record of at most `most` bytes, at the end of the last block or in a new one; the record is
// counted, its bytes are not.
char *CacheRecords::newRecord(qsizetype most)
{
    if (m_blocks.empty() || kBlock - m_blockUsed < most) {
        // The blocks after the first in huge pages (MemoryBlocks).
        m_blocks.push_back(MemoryBlocks::allocate(kBlock, !m_blocks.empty()));
        m_blockUsed = 0;
    }
    const quint64 at = quint64(m_blocks.size() - 1) * quint64(kBlock) + quint64(m_blockUsed);
    if (m_count % kGroup == 0)
        m_groupStart.push_back(at);
    m_recordAt.push_back(quint32(at - m_groupStart.back()));
    return m_blocks.back().get() + m_blockUsed;
}

void CacheRecords::releaseSpare()
{
    if (!m_blocks.empty())
        MemoryBlocks::releaseAfter(m_blocks.back().get(), m_blockUsed, kBlock);
    m_blockUsed = kBlock;
}

const char *CacheRecords::at(qint32 cache) const
{
    const quint64 at = m_groupStart[size_t(cache / kGroup)] + m_recordAt[size_t(cache)];
    return m_blocks[size_t(at / quint64(kBlock))].get() + at % quint64(kBlock);
}

CacheRecords::Record CacheRecords::record(qint32 cache) const
{
    const char *p = at(cache);
    Record r;
    r.combination = readNumber(p);
    r.owner = qint32(readNumber(p)) - 1;
    quint32 packed = 0;
    std::memcpy(&packed, p, 4);
    packed = qFromLittleEndian(packed);
    r.hidden = qint32(packed & ((1u << kRatingsShift) - 1));
    const auto ratings = int(packed >> kRatingsShift & 0x7F);
    r.difficulty = qint8(ratings / 10 - 1);
    r.terrain = qint8(ratings % 10 - 1);
    r.archived = (packed >> kArchivedShift & 1) != 0;
    return r;
}

const char *CacheRecords::texts(qint32 cache) const
{
    const char *p = at(cache);
    readNumber(p);
    readNumber(p);
    return p + 4;
}

QByteArrayView CacheRecords::code(qint32 cache, QByteArray &whole) const
{
    const char *p = texts(cache);
    return readText(p, whole);
}

QByteArrayView CacheRecords::name(qint32 cache, QByteArray &whole) const
{
    const char *p = texts(cache);
    skipText(p);
    return readText(p, whole);
}
