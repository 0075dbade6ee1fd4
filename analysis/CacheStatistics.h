#pragma once

#include "CacheLines.h"
#include "Statistics.h"

#include <QByteArrayView> // for QByteArrayView
#include <QDate>          // for QDate
#include <QString>        // for QString
#include <QStringView>    // for QStringView

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A found cache as the figures name it; a code or name the export lacks is a null text.
struct CacheRef
{
    QString code;
    QString name;
};

struct CacheExtreme
{
    CacheRef cache;
    double lat = 0;
    double lon = 0;
};

// The texts that counts name by their numbers: a list of the caches' lines (CacheStatistics::lines keeps
// them), or a list of the counts' own for counts made by hand. A list of a text per cache is counted in a
// number and a count per text, not in a QString each (a million countries and states took 72 MB so).
class CountedTexts
{
public:
    CountedTexts() = default;
    explicit CountedTexts(const CacheLines::TextList &texts) : m_texts(&texts) {}

    // The unknown text -1 is the null text.
    QString text(qint32 number) const { return number < 0 ? QString() : (*m_texts)[size_t(number)]; }
    QByteArrayView bytes(qint32 number) const
    {
        return number < 0 ? QByteArrayView("", 0) : m_texts->bytes(size_t(number));
    }

protected:
    // `text` in the counts' own list; -1 for an empty one, the unknown.
    qint32 own(const QString &text);

private:
    const CacheLines::TextList *m_texts = nullptr;
    std::shared_ptr<CacheLines::TextList> m_own;
};

// The elements of a list that gives them by value, one after another.
template <typename List> class ListIterator
{
public:
    ListIterator(const List &list, size_t at) : m_list(&list), m_at(at) {}
    auto operator*() const { return (*m_list)[m_at]; }
    ListIterator &operator++()
    {
        ++m_at;
        return *this;
    }
    bool operator==(const ListIterator &other) const { return m_at == other.m_at; }

private:
    const List *m_list;
    size_t m_at;
};

// Finds under a text as the export writes it; the unknown ones under the empty text.
class TextCounts : public CountedTexts
{
public:
    using value_type = std::pair<QString, qint64>;
    TextCounts() = default;
    TextCounts(std::initializer_list<value_type> counts);
    explicit TextCounts(const CacheLines::TextList &texts) : CountedTexts(texts) {}

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    qint32 number(size_t at) const { return m_entries[at].text; }
    QString text(size_t at) const { return CountedTexts::text(number(at)); }
    QByteArrayView bytes(size_t at) const { return CountedTexts::bytes(number(at)); }
    qint64 finds(size_t at) const { return m_entries[at].finds; }
    value_type operator[](size_t at) const { return {text(at), finds(at)}; }
    ListIterator<TextCounts> begin() const { return {*this, 0}; }
    ListIterator<TextCounts> end() const { return {*this, size()}; }
    // The first `count`, decoded.
    std::vector<value_type> first(size_t count) const;
    // The finds under `text`, 0 when it has none.
    qint64 findsOf(QStringView text) const;

    void reserve(size_t count) { m_entries.reserve(count); }
    // Finds under a text of the list, -1 the unknown.
    void add(qint32 text, qint64 finds) { m_entries.push_back({text, finds}); }
    // Finds under a text of the counts' own.
    void emplace_back(const QString &text, qint64 finds) { add(own(text), finds); }

private:
#pragma pack(push, 4)
    struct Entry
    {
        qint32 text;
        qint64 finds;
    };
#pragma pack(pop)
    static_assert(sizeof(Entry) == 12);
    std::vector<Entry> m_entries;
};

// Finds under a country and a state, the country by its index in CacheStatistics::countries.
struct StateCount
{
    qint32 country;
    QString state;
    qint64 finds;
};

// One flat list, as a list may hold a country and state of their own per cache: by country, as the countries,
// then by finds descending, then by state.
class StateCounts : public CountedTexts
{
public:
    using value_type = StateCount;
    StateCounts() = default;
    explicit StateCounts(const CacheLines::TextList &texts) : CountedTexts(texts) {}

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    qint32 country(size_t at) const { return m_entries[at].country; }
    QString state(size_t at) const { return text(m_entries[at].state); }
    QByteArrayView stateBytes(size_t at) const { return bytes(m_entries[at].state); }
    qint64 finds(size_t at) const { return m_entries[at].finds; }
    StateCount operator[](size_t at) const { return {country(at), state(at), finds(at)}; }
    ListIterator<StateCounts> begin() const { return {*this, 0}; }
    ListIterator<StateCounts> end() const { return {*this, size()}; }

    void reserve(size_t count) { m_entries.reserve(count); }
    // A state of the list, -1 the unknown; the entries are put in order by sort().
    void add(qint32 country, qint32 state, qint64 finds) { m_entries.push_back({country, state, finds}); }
    void sort();
    // A state of the counts' own, in its place.
    void push_back(const StateCount &count) { add(count.country, own(count.state), count.finds); }

private:
    struct Entry
    {
        qint32 country;
        qint32 state;
        qint64 finds;
    };
    std::vector<Entry> m_entries;
};

// Figures over the caches of a run's counted finds.
struct CacheStatistics
{
    // The difficulty and terrain 1, 1.5, ... 5, as indices 0 to 8.
    static constexpr int kRatings = 9;
    // Geocaching began in May 2000: hidden months count from there, as year * 12 + month - 1.
    static constexpr int kFirstHiddenMonth = 2000 * 12 + 4;

    std::array<std::array<qint64, kRatings>, kRatings> difficultyTerrain{}; // [difficulty][terrain]
    int difficultyTerrainFound = 0;
    qint64 unknownDifficultyTerrain = 0;
    TextCounts cacheTypes; // each by finds, descending, then by text
    TextCounts containers;
    TextCounts countries;
    StateCounts states;
    std::vector<qint64> hiddenMonths; // from kFirstHiddenMonth on
    int hiddenMonthsFound = 0;
    qint64 unknownHidden = 0;
    std::vector<CacheRef> milestones; // the cache of each of FindStatistics::milestones
    std::optional<std::pair<CacheRef, QDate>> oldestCache;
    qint64 archivedFinds = 0;
    TextCounts owners; // the ten with the most finds
    // Finds by the letter their cache's name begins with, A to Z (as nameInitial() reads it).
    std::array<qint64, 26> nameInitials{};
    std::optional<CacheExtreme> northernmost, southernmost, easternmost, westernmost;
    // The lines the figures come from, for the page's maps, which alone need each find's position.
    std::shared_ptr<const CacheLines> lines;
};

// The text of a rating index: "1", "1.5", ... "5".
QString ratingText(int index);

// The figures over the caches of a run's counted finds; `finds` are the date figures of the same run.
CacheStatistics computeCacheStatistics(const CacheLines &caches, const FindStatistics &finds);

// `stats` with the figures over `caches`, of the run whose dates gave them; unchanged without them.
FindStatistics withCacheStatistics(FindStatistics stats, const std::shared_ptr<const CacheLines> &caches);
