#include "TStringList.h"

#include "RunError.h"

#include <QHash> // for QHash

#include <algorithm>
#include <numeric>
#include <utility>

void TStringList::LoadFromFile(const QString &path)
{
    TextFile file = TextFile::load(path);
    Clear();
    m_file = std::move(file);
    m_fromFile = true;
    m_loadedFrom = path;
    if (m_sorted)
        materialise();
}

void TStringList::Add(const QString &text)
{
    materialise();
    if (m_sorted)
        m_pending.push_back(text);
    else
        m_items.push_back(text);
}

void TStringList::Clear()
{
    m_file = TextFile();
    m_fromFile = false;
    m_loadedFrom.clear();
    m_items.clear();
    m_pending.clear();
}

qsizetype TStringList::Count() const
{
    if (m_fromFile)
        return m_file.lineCount();
    place();
    return qsizetype(m_items.size());
}

QString TStringList::Strings(qsizetype index) const
{
    const qsizetype count = Count();
    if (index < 0 || index >= count)
        throw RunError::index(index, count, m_loadedFrom);
    return m_fromFile ? m_file.line(index) : m_items[size_t(index)];
}

qsizetype TStringList::IndexOfContaining(std::string_view needle, qsizetype from) const
{
    if (m_fromFile)
        return m_file.findLineContaining(needle, from);
    place();
    const QLatin1StringView text(needle.data(), qsizetype(needle.size()));
    for (qsizetype i = std::max<qsizetype>(from, 0); i < qsizetype(m_items.size()); ++i) {
        if (m_items[size_t(i)].contains(text))
            return i;
    }
    return -1;
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    m_sorted = sorted;
    if (sorted) {
        materialise();
        // What the list held is placed like new entries, in the order it had.
        m_pending.insert(m_pending.begin(), std::make_move_iterator(m_items.begin()),
                         std::make_move_iterator(m_items.end()));
        m_items.clear();
    } else {
        place();
    }
}

void TStringList::materialise()
{
    if (!m_fromFile)
        return;
    std::vector<QString> lines;
    lines.reserve(size_t(m_file.lineCount()));
    for (qsizetype i = 0; i < m_file.lineCount(); ++i)
        lines.push_back(m_file.line(i));
    m_file = TextFile();
    m_fromFile = false;
    m_items = std::move(lines);
}

void TStringList::place() const
{
    if (m_pending.empty())
        return;

    // Collate each distinct text once. Texts that compare equal share a class; classes are numbered in
    // collation order.
    QHash<QString, qsizetype> distinctIndex;
    std::vector<const QString *> distinct;
    auto indexOf = [&](const QString &text) {
        auto it = distinctIndex.find(text);
        if (it == distinctIndex.end()) {
            it = distinctIndex.insert(text, qsizetype(distinct.size()));
            distinct.push_back(&text);
        }
        return it.value();
    };
    std::vector<qsizetype> itemText(m_items.size()), pendingText(m_pending.size());
    for (size_t j = 0; j < m_items.size(); ++j)
        itemText[j] = indexOf(m_items[j]);
    for (size_t k = 0; k < m_pending.size(); ++k)
        pendingText[k] = indexOf(m_pending[k]);

    std::vector<qsizetype> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return m_collator.compare(*distinct[a], *distinct[b]) < 0; });
    std::vector<qsizetype> textClass(distinct.size());
    qsizetype cls = 0;
    for (size_t r = 0; r < order.size(); ++r) {
        if (r > 0 && m_collator.compare(*distinct[order[r - 1]], *distinct[order[r]]) != 0)
            ++cls;
        textClass[order[r]] = cls;
    }

    // Within a class the newest entry comes first: new entries by descending arrival, then the entries the
    // list already held, which are in that order already.
    struct Key
    {
        qsizetype cls;
        qsizetype rank;
        const QString *text;
    };
    std::vector<Key> keys;
    keys.reserve(m_items.size() + m_pending.size());
    std::vector<bool> classTaken;
    if (m_duplicates == Duplicates::Ignore)
        classTaken.assign(size_t(cls + 1), false);
    for (size_t j = 0; j < m_items.size(); ++j) {
        const qsizetype c = textClass[itemText[j]];
        keys.push_back({c, qsizetype(j), &m_items[j]});
        if (!classTaken.empty())
            classTaken[c] = true;
    }
    for (size_t k = 0; k < m_pending.size(); ++k) {
        const qsizetype c = textClass[pendingText[k]];
        if (!classTaken.empty()) {
            if (classTaken[c])
                continue; // an equal entry is in the list already
            classTaken[c] = true;
        }
        keys.push_back({c, -qsizetype(k) - 1, &m_pending[k]});
    }
    std::sort(keys.begin(), keys.end(),
              [](const Key &a, const Key &b) { return a.cls != b.cls ? a.cls < b.cls : a.rank < b.rank; });

    std::vector<QString> placed;
    placed.reserve(keys.size());
    for (const Key &key : keys)
        placed.push_back(*key.text);
    m_items = std::move(placed);
    m_pending.clear();
}
