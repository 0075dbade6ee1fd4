#include "TStringList.h"

#include "RunError.h"

#include <QHash> // for QHash

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

namespace {

// What std::stable_sort by the collator gives, with the collator asked about each distinct text instead of
// each entry: a finder's dates are hundreds of thousands of entries over a few thousand days, and a
// collator's comparison costs far more than a hash lookup. Texts that compare equal get the same rank, so
// entries keep their order among equals.
//
// Sorted where they stand: each entry's place is worked out first, then the entries are swapped into their
// places, so that no second array of the entries is needed beside the first.
void sortStably(QList<QString> &all, const TextCollator &collator)
{
    // Entries and places are counted in 32 bits: a list of more entries would not fit in memory anyway.
    if (quint64(all.size()) > quint64(std::numeric_limits<quint32>::max()))
        throw std::bad_alloc();
    QString *entries = all.data();
    const auto count = size_t(all.size());
    QHash<QString, qint32> slotOf;
    std::vector<QString> distinct;
    std::vector<qint32> entrySlot(count);
    for (size_t i = 0; i < count; ++i) {
        auto at = slotOf.constFind(entries[i]);
        if (at == slotOf.cend()) {
            at = slotOf.insert(entries[i], qint32(distinct.size()));
            distinct.push_back(entries[i]);
        }
        entrySlot[i] = *at;
    }
    // Two dates are ordered by their keys, which the collator gives where they order as it does; any other
    // pair by the collator. The keys are worked out once per text, not once per comparison.
    std::vector<qint64> keys(distinct.size());
    for (size_t k = 0; k < distinct.size(); ++k)
        keys[k] = collator.dateKey(distinct[k]);
    const auto less = [&](qint32 a, qint32 b) {
        const qint64 x = keys[size_t(a)], y = keys[size_t(b)];
        if (x >= 0 && y >= 0)
            return x < y;
        return collator.compare(distinct[size_t(a)], distinct[size_t(b)]) < 0;
    };
    std::vector<qint32> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), less);
    std::vector<qint32> rankOf(distinct.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const bool tie = k > 0 && !less(order[k - 1], order[k]);
        rankOf[size_t(order[k])] = tie ? rankOf[size_t(order[k - 1])] : qint32(k);
    }
    // A counting sort by rank: stable, and linear in the entries.
    std::vector<quint32> start(distinct.size() + 1, 0);
    for (const qint32 slot : entrySlot)
        ++start[size_t(rankOf[size_t(slot)]) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<quint32> place(count);
    for (size_t i = 0; i < count; ++i)
        place[i] = start[size_t(rankOf[size_t(entrySlot[i])])]++;
    // Each swap puts one entry where it belongs.
    for (size_t i = 0; i < count; ++i) {
        while (place[i] != i) {
            const size_t j = place[i];
            std::swap(entries[i], entries[j]);
            std::swap(place[i], place[j]);
        }
    }
}

} // namespace

void TStringList::Add(const QString &text)
{
    if (m_sorted)
        m_pending.push_back(text);
    else
        m_items.push_back(text);
}

void TStringList::Clear()
{
    m_items.clear();
    m_pending.clear();
}

const QList<QString> &TStringList::Entries() const
{
    place();
    return m_items;
}

qsizetype TStringList::Count() const
{
    // Without duplicates the count depends on which of the new entries find an equal one. With them it does
    // not, but the count is read before the entries (to make room for them elsewhere): placed now, the sort's
    // working memory is given back before that room is taken.
    place();
    return qsizetype(m_items.size());
}

void TStringList::SetCapacity(qsizetype capacity)
{
    (m_sorted ? m_pending : m_items).reserve(std::max<qsizetype>(capacity, 0));
}

const QString &TStringList::Strings(qsizetype index) const
{
    place();
    const auto count = qsizetype(m_items.size());
    if (index < 0 || index >= count)
        throw RunError::index(index, count, QString());
    return m_items.at(index);
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    place();
    m_sorted = sorted;
    // What the list held is placed like new entries, in the order it had.
    if (sorted)
        m_pending.swap(m_items);
}

void TStringList::place() const
{
    if (m_pending.isEmpty())
        return;
    const auto less = [this](const QString &a, const QString &b) { return m_collator.compare(a, b) < 0; };
    if (m_duplicates == Duplicates::Ignore) {
        // An entry goes in only when no equal one is there yet, from the list or from an earlier addition.
        for (const QString &text : m_pending) {
            const auto at = std::lower_bound(m_items.begin(), m_items.end(), text, less);
            if (at == m_items.end() || less(text, *at))
                m_items.insert(at, text);
        }
        m_pending.clear();
        return;
    }
    // Newest first among equals: the new entries in reverse order of arrival, ahead of the list's own. The
    // new entries' array becomes the list's: hundreds of thousands of entries are not copied.
    QList<QString> all;
    all.swap(m_pending);
    std::reverse(all.begin(), all.end());
    all.append(std::move(m_items));
    m_items = QList<QString>();
    sortStably(all, m_collator);
    m_items = std::move(all);
}
