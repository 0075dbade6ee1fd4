#pragma once

#include <QByteArrayView> // for QByteArrayView
#include <QtGlobal>       // for qint32, qsizetype

#include "platform/MemoryBlocks.h"

#include <vector>

// Texts kept once each, by number, for lists that may hold a text per cache (a million distinct owners):
// the bytes of each text after its length, in blocks that are filled and never moved, a pointer per text,
// and a table of numbers that finds a text by its hash. A text costs its bytes and some 20 more; kept as a
// QByteArray in a QHash, as DistinctBytes keeps the few dates and finder lines, it took about 110.
class DistinctByteStore
{
public:
    qint32 intern(QByteArrayView text);
    qint32 size() const { return qint32(m_at.size()); }
    QByteArrayView text(qint32 index) const;
    // The bytes written into the blocks: every distinct text with its length before it.
    qsizetype storedBytes() const { return m_stored; }
    // Gives back the room left in the block being filled, once the texts are all in (MemoryBlocks); a text
    // interned after it goes into a new block.
    void releaseRoom();

private:
    static constexpr qsizetype kBlock = MemoryBlocks::kHugePage;
    char *room(qsizetype size);
    void grow();
    size_t slotOf(QByteArrayView text) const;

    std::vector<MemoryBlocks::Block> m_blocks;
    char *m_free = nullptr;
    qsizetype m_room = 0;
    qsizetype m_stored = 0;
    std::vector<const char *> m_at; // where each text's length stands
    std::vector<qint32> m_table;    // numbers of texts by their hash, -1 for a free slot; a power of two long
    qint32 m_last = -1;
};
