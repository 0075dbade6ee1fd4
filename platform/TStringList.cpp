#include "TStringList.h"

#include "RunError.h"

#include <algorithm>
#include <iterator>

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

qsizetype TStringList::Count() const
{
    // Without duplicates the count depends on which of the new entries find an equal one.
    if (m_duplicates == Duplicates::Ignore)
        place();
    return qsizetype(m_items.size() + m_pending.size());
}

QString TStringList::Strings(qsizetype index) const
{
    place();
    const auto count = qsizetype(m_items.size());
    if (index < 0 || index >= count)
        throw RunError::index(index, count, QString());
    return m_items[size_t(index)];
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
    if (m_pending.empty())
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
    // Newest first among equals: the new entries in reverse order of arrival, ahead of the list's own.
    std::vector<QString> all;
    all.reserve(m_items.size() + m_pending.size());
    all.insert(all.end(), std::make_move_iterator(m_pending.rbegin()),
               std::make_move_iterator(m_pending.rend()));
    all.insert(all.end(), std::make_move_iterator(m_items.begin()), std::make_move_iterator(m_items.end()));
    std::stable_sort(all.begin(), all.end(), less);
    m_items = std::move(all);
    m_pending.clear();
}
