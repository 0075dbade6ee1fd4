#include "DistinctByteStore.h"

#include <QHashFunctions> // for qHash

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

char *putLength(char *to, quint64 n)
{
    while (n >= 0x80) {
        *to++ = char((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *to++ = char(n);
    return to;
}

QByteArrayView textAt(const char *p)
{
    quint64 n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*p++);
        n |= quint64(byte & 0x7F) << shift;
        if (byte < 0x80)
            return QByteArrayView(p, qsizetype(n));
    }
}

constexpr quint64 kFree = ~quint64(0);

qint32 numberIn(quint64 slot)
{
    return qint32(quint32(slot));
}

quint32 hashIn(quint64 slot)
{
    return quint32(slot >> 32);
}

// A text's slot is its hash's lower bits, as many as the table needs (a table of more than 2^32 slots would
// hold more texts than their numbers count).
quint32 hashOf(QByteArrayView text)
{
    const size_t hash = qHash(text, size_t(0));
    return quint32(quint64(hash) >> 32 ^ quint64(hash));
}

} // namespace

QByteArrayView DistinctByteStore::text(qint32 index) const
{
    return textAt(m_at[size_t(index)]);
}

// In an export the same texts follow each other (caches near each other share their country): the last one
// is compared first.
qint32 DistinctByteStore::intern(QByteArrayView text)
{
    if (m_last >= 0 && DistinctByteStore::text(m_last) == text)
        return m_last;
    // Filled up to three quarters: with the hashes beside the numbers a slot of another text costs no read of
    // it, and the table of 300,000 owners stays at 4 MB.
    if (4 * (m_at.size() + 1) > 3 * m_table.size())
        grow();
    const size_t mask = m_table.size() - 1;
    const quint32 hash = hashOf(text);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint64 known = m_table[slot];
        if (known == kFree) {
            char *const at = room(text.size() + 10);
            char *const end = putLength(at, quint64(text.size()));
            if (!text.isEmpty())
                std::memcpy(end, text.data(), size_t(text.size()));
            const qsizetype used = end - at + text.size();
            if (at == m_free) {
                m_free += used;
                m_room -= used;
            }
            m_stored += used;
            m_last = qint32(m_at.size());
            m_table[slot] = quint64(hash) << 32 | quint32(m_last);
            m_at.push_back(at);
            return m_last;
        }
        if (hashIn(known) == hash && DistinctByteStore::text(numberIn(known)) == text)
            return m_last = numberIn(known);
    }
}

// The texts' slots found again from the hashes beside their numbers; after releaseSpare() from the texts.
void DistinctByteStore::grow()
{
    std::vector<quint64> table(
        std::max({size_t(64), 2 * m_table.size(), std::bit_ceil(2 * (m_at.size() + 1))}), kFree);
    const size_t mask = table.size() - 1;
    const auto place = [&](quint64 known) {
        size_t slot = hashIn(known) & mask;
        while (table[slot] != kFree)
            slot = (slot + 1) & mask;
        table[slot] = known;
    };
    if (m_table.empty()) {
        for (size_t i = 0; i < m_at.size(); ++i)
            place(quint64(hashOf(text(qint32(i)))) << 32 | quint32(i));
    }
    for (const quint64 known : m_table) {
        if (known != kFree)
            place(known);
    }
    m_table = std::move(table);
}

void DistinctByteStore::releaseSpare()
{
    if (m_room > 0)
        MemoryBlocks::releaseAfter(m_free + m_room - kBlock, kBlock - m_room, kBlock);
    m_room = 0;
    m_table = {};
}

// Room for `size` bytes: at the end of the block being filled, or in a new one; a text longer than a block
// gets a block of its own, and the one being filled stays. The caller moves past what it wrote at m_free.
// The blocks after the first are in huge pages (MemoryBlocks).
char *DistinctByteStore::room(qsizetype size)
{
    if (size > m_room) {
        const bool huge = !m_blocks.empty();
        if (size > kBlock) {
            m_blocks.push_back(MemoryBlocks::allocate(size, huge));
            return m_blocks.back().get();
        }
        m_blocks.push_back(MemoryBlocks::allocate(kBlock, huge));
        m_free = m_blocks.back().get();
        m_room = kBlock;
    }
    return m_free;
}
