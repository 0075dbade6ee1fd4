#pragma once

#include <QByteArray>     // for QByteArray
#include <QByteArrayView> // for QByteArrayView
#include <QtGlobal>       // for qint32, quint32, quint64

#include "platform/MemoryBlocks.h"

#include <deque>
#include <vector>

// The found caches, one record of bytes each, kept compactly since an export holds a cache per find: the
// number of the cache's combination of type, container, country and state and its owner's number, each in as
// few bytes as it needs; its hidden day with the ratings and the archived mark in four; its code and name as
// bytes, to be decoded only when asked for. The records stand in blocks that are filled and never moved.
class CacheRecords
{
public:
    // What a record holds besides its code and name.
    struct Record
    {
        quint32 combination = 0;
        qint32 owner = -1;     // -1 unknown
        qint32 hidden = 0;     // Julian day of a real date up to the year 9999, 0 unknown
        qint8 difficulty = -1; // 0 to 8 for 1, 1.5, ... 5, -1 unknown
        qint8 terrain = -1;
        bool archived = false;
    };

    // Stores a record with its code and name, each null when the cache lacks it and kept up to 65,534 bytes;
    // returns its number, counted from 0.
    qint32 add(const Record &record, QByteArrayView code, QByteArrayView name);
    qint32 size() const { return m_count; }
    Record record(qint32 cache) const;
    // A text null when the cache lacks it. A code kept without the "GC" it began with is made whole in
    // `whole`, which the text then points into.
    QByteArrayView code(qint32 cache, QByteArray &whole) const;
    QByteArrayView name(qint32 cache, QByteArray &whole) const;
    // Gives back the room left in the last block, once the records are all in (MemoryBlocks); a record added
    // after it goes into a new block.
    void releaseSpare();

private:
    static constexpr qint32 kGroup = 1024;
    const char *at(qint32 cache) const;
    const char *texts(qint32 cache) const;
    char *newRecord(qsizetype most);

    // The records' bytes in blocks of kBlock, each filled up to a record that does not fit and then left as
    // it is: the records grow without being copied. Where a group of kGroup records begins, in all blocks'
    // bytes; where each record begins after its group's start, which a group of records no longer than a
    // block each keeps within 32 bits.
    std::vector<MemoryBlocks::Block> m_blocks;
    qsizetype m_blockUsed = 0;
    std::vector<quint64> m_groupStart;
    std::deque<quint32> m_recordAt;
    qint32 m_count = 0;
};
