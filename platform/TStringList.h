#pragma once

#include "TextCollator.h"

#include <QList>   // for QList
#include <QString> // for QString

// A list of texts. Positions count from 0; asking for one outside the list throws the run's index error.
//
// A sorted list places each new entry ahead of the entries that compare equal to it, after those that compare
// less: what inserting at the first position whose entry does not compare less would give. The placement is
// made at the first read after a series of additions, in one stable sort, which gives the same order as
// placing each entry on arrival without moving the list's entries once per addition.
class TStringList
{
public:
    enum class Duplicates { Ignore, Accept };

    void Add(const QString &text);
    void Clear();

    qsizetype Count() const;
    // Room for this many entries in all, made before they are added: a list of a known size then takes
    // no more memory than its entries need.
    void SetCapacity(qsizetype capacity);
    // Valid until the list next changes.
    const QString &Strings(qsizetype index) const;
    // Every entry in order, as one implicitly shared list: a copy of it costs no copy of the entries.
    const QList<QString> &Entries() const;

    // Off by default, as is sorting; an unsorted list keeps its entries in the order added.
    void SetDuplicates(Duplicates duplicates) { m_duplicates = duplicates; }
    void SetSorted(bool sorted);
    bool Sorted() const { return m_sorted; }

    // The list's order; a test may give another locale's.
    void SetCollator(const TextCollator &collator) { m_collator = collator; }

private:
    void place() const;

    mutable QList<QString> m_items;
    mutable QList<QString> m_pending; // sorted list: added, not yet placed
    Duplicates m_duplicates = Duplicates::Ignore;
    bool m_sorted = false;
    TextCollator m_collator;
};
