#pragma once

#include <QByteArrayView> // for QByteArrayView
#include <QtGlobal>       // for qint32, qsizetype

#include "platform/MemoryBlocks.h"

#include <vector>

// Texts kept once each, by number, for lists that may hold a text per cache (a million distinct owners):
// the bytes of each text after its length, in blocks that are filled and never moved, a pointer per text,
// and a table of numbers that finds a text by its hash. A text costs its bytes and some 25 more; kept as a
// QByteArray in a QHash, as DistinctBytes keeps the few dates and finder lines, it took about 110.
class DistinctByteStore
{
public:
    qint32 intern(QByteArrayView text);
    qint32 size() const { return qint32(m_at.size()); }
    QByteArrayView text(qint32 index) const;
    // The bytes written into the blocks: every distinct text with its length before it.
    qsizetype storedBytes() const { return m_stored; }
    // Gives back what only new texts need, once the texts are all in: the room left in the block being
    // filled (MemoryBlocks) and the table. A text interned after it goes into a new block, the table made
    // again from the texts.
    void releaseSpare();

private:
    static constexpr qsizetype kBlock = MemoryBlocks::kHugePage;
    char *room(qsizetype size);
    void grow();

    std::vector<MemoryBlocks::Block> m_blocks;
    char *m_free = nullptr;
    qsizetype m_room = 0;
    qsizetype m_stored = 0;
    std::vector<const char *> m_at; // where each text's length stands
    // Numbers of texts by their hash, each with its text's hash in the upper half, -1 for a free slot; a
    // power of two long. A text is compared only where its hash is the same, and the table grows without
    // reading the texts: each read of a text far back in the blocks missed the processor's caches.
    std::vector<quint64> m_table;
    qint32 m_last = -1;
};
