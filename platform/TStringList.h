#pragma once

#include "TextCollator.h"
#include "TextFile.h"

#include <QString> // for QString

#include <string_view>
#include <vector>

// The list of texts the analysis keeps its lines and dates in. Positions count from 0; asking for one outside
// the list throws the run's index error.
//
// A sorted list places each new entry ahead of the entries that compare equal to it, after those that compare
// less: what inserting at the first position whose entry does not compare less would give. The placement is
// done on the first read after a series of additions, in one pass, which gives the same order as placing each
// entry on arrival but costs a collation per distinct text rather than a binary search per entry.
class TStringList
{
public:
    enum class Duplicates { Ignore, Accept };

    // Replaces the content with the lines of the file (rules: TextFile).
    void LoadFromFile(const QString &path);
    void Add(const QString &text);
    void Clear();

    qsizetype Count() const;
    QString Strings(qsizetype index) const;

    // The first position at or after `from` whose entry contains `needle` (ASCII), or -1. Scanning a loaded
    // file this way runs over its bytes instead of making a text of every line.
    qsizetype IndexOfContaining(std::string_view needle, qsizetype from) const;

    // Off by default, as is sorting; an unsorted list keeps its entries in the order added.
    void SetDuplicates(Duplicates duplicates) { m_duplicates = duplicates; }
    void SetSorted(bool sorted);
    bool Sorted() const { return m_sorted; }

    // The list's order; a test may give another locale's.
    void SetCollator(const TextCollator &collator) { m_collator = collator; }

private:
    void materialise();
    void place() const;

    TextFile m_file; // the lines of a loaded file, while nothing else has been added
    bool m_fromFile = false;
    QString m_loadedFrom; // for the index error's message
    mutable std::vector<QString> m_items;
    mutable std::vector<QString> m_pending; // sorted list: added, not yet placed
    Duplicates m_duplicates = Duplicates::Ignore;
    bool m_sorted = false;
    TextCollator m_collator;
};
