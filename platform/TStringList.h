#pragma once

#include "TextCollator.h"

#include <QString> // for QString

#include <vector>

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
    // Valid until the list next changes.
    const QString &Strings(qsizetype index) const;

    // Off by default, as is sorting; an unsorted list keeps its entries in the order added.
    void SetDuplicates(Duplicates duplicates) { m_duplicates = duplicates; }
    void SetSorted(bool sorted);
    bool Sorted() const { return m_sorted; }

    // The list's order; a test may give another locale's.
    void SetCollator(const TextCollator &collator) { m_collator = collator; }

private:
    void place() const;

    mutable std::vector<QString> m_items;
    mutable std::vector<QString> m_pending; // sorted list: added, not yet placed
    Duplicates m_duplicates = Duplicates::Ignore;
    bool m_sorted = false;
    TextCollator m_collator;
};
