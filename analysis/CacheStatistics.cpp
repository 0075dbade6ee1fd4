#include "CacheStatistics.h"

#include "CacheLines.h"
#include "Challenges.h"
#include "Statistics.h"
#include "Today.h"

#include <QDate>          // for QDate
#include <QHashFunctions> // for qHash
#include <QStringView>    // for QStringView

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// A Julian day's month as year * 12 + month - 1, the day converted once; -1 for 0, the unknown day.
int monthIndex(qint32 julianDay)
{
    if (julianDay == 0)
        return -1;
    int year = 0;
    int month = 0;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, nullptr);
    return year * 12 + month - 1;
}

// The finds under each of a list's texts. Texts whose bytes differ may read the same (a character reference
// and its character): the finds of all of them go to the first, found by a table of the texts' numbers by
// their hash in linear time (a sort of the texts took n log n compares of texts, and 6 % of a run on an
// export of varied texts). An empty text counts as unknown. Eight bytes per text for its finds, and for a
// list not distinct (CacheLines::TextList::distinct()) four more, and eight more while the table is made.
class Tally
{
public:
    explicit Tally(const CacheLines::TextList &texts) : m_texts(texts), m_finds(texts.size(), 0)
    {
        // A list of distinct texts is counted as it stands.
        if (texts.distinct())
            return;
        m_first.assign(texts.size(), -1);
        size_t tableSize = 2;
        while (tableSize < 2 * texts.size())
            tableSize *= 2;
        std::vector<qint32> table(tableSize, -1);
        const size_t mask = tableSize - 1;
        for (size_t i = 0; i < texts.size(); ++i) {
            const QByteArrayView text = texts.bytes(i);
            if (text.isEmpty())
                continue;
            for (size_t at = qHash(text, 0) & mask;; at = (at + 1) & mask) {
                if (table[at] < 0)
                    table[at] = qint32(i);
                if (texts.bytes(size_t(table[at])) == text) {
                    m_first[i] = table[at];
                    break;
                }
            }
        }
    }

    // The text as it is counted: the first that reads the same, -1 for an unknown or empty one.
    qint32 first(qint32 text) const { return text < 0 || m_first.empty() ? text : m_first[size_t(text)]; }
    void add(qint32 text) { ++finds(first(text)); }
    qint64 &finds(qint32 first) { return first < 0 ? m_unknown : m_finds[size_t(first)]; }
    QByteArrayView bytes(qint32 first) const
    {
        return first < 0 ? QByteArrayView("", 0) : m_texts.bytes(size_t(first));
    }

    // The texts with finds, the unknown (-1) among them when it has any, by finds descending, then by text;
    // the first `count` of them in that order.
    std::vector<qint32> ranked(size_t count = std::numeric_limits<size_t>::max())
    {
        std::vector<qint32> at;
        at.reserve(size_t(std::count_if(m_finds.begin(), m_finds.end(), [](qint64 n) { return n > 0; })) + 1);
        for (size_t i = 0; i < m_finds.size(); ++i) {
            if (m_finds[i] > 0)
                at.push_back(qint32(i));
        }
        if (m_unknown > 0)
            at.push_back(-1);
        const auto before = [this](qint32 a, qint32 b) {
            const qint64 na = finds(a), nb = finds(b);
            if (na != nb)
                return na > nb;
            return CacheLines::TextList::before(bytes(a), bytes(b));
        };
        const auto end = at.begin() + qsizetype(std::min(count, at.size()));
        // A heap over a list of a text per cache misses the processor's caches at nearly every step.
        if (end == at.end())
            std::sort(at.begin(), end, before);
        else
            std::partial_sort(at.begin(), end, at.end(), before);
        at.erase(end, at.end());
        return at;
    }

    // The counts, by ranked(); the tally's working memory is given up.
    TextCounts counts(size_t count = std::numeric_limits<size_t>::max())
    {
        TextCounts out(m_texts);
        const std::vector<qint32> at = ranked(count);
        out.reserve(at.size());
        for (const qint32 i : at)
            out.add(i, finds(i));
        clear();
        return out;
    }
    void clear()
    {
        m_first = {};
        m_finds = {};
    }

private:
    const CacheLines::TextList &m_texts;
    std::vector<qint32> m_first;
    std::vector<qint64> m_finds;
    qint64 m_unknown = 0;
};

// The cache of each milestone's find, -1 where it has none. A milestone is the n-th dated find in the order
// of day, log id and position in the file, and its day is known from the dates: only the finds of the
// milestones' days are kept and sorted, in 12 bytes each (an export of a million finds on one day kept 16 and
// a doubled list), of all others only how many lie before each of those days.
std::vector<qint32> milestoneCaches(const CacheLines &caches, const FindStatistics &finds)
{
    std::vector<qint32> days;
    for (const Milestone &m : finds.milestones)
        days.push_back(qint32(m.date.toJulianDay()));
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // The milestone day a find's day is, or the first after it: days.size() for none.
    const auto dayAt = [&days](qint32 day) {
        return size_t(std::lower_bound(days.begin(), days.end(), day) - days.begin());
    };
    // A find's log id, an unknown one after every number, and its number: the order within a day. Its number
    // in 32 bits, as a find's cache is: four thousand million finds would not fit in memory anyway.
#pragma pack(push, 4)
    struct DayFind
    {
        quint64 logId;
        quint32 find;
        bool operator<(const DayFind &o) const { return logId != o.logId ? logId < o.logId : find < o.find; }
    };
#pragma pack(pop)
    static_assert(sizeof(DayFind) == 12);
    std::vector<qint64> findsBefore(days.size() + 1, 0), onDayCount(days.size(), 0);
    for (qsizetype i = 0; i < caches.findCount(); ++i) {
        const qint32 day = caches.find(i).day;
        if (day == 0)
            continue;
        const size_t at = dayAt(day);
        if (at < days.size() && days[at] == day)
            ++onDayCount[at];
        else
            ++findsBefore[at]; // before every milestone day from `at` on: summed below
    }
    std::vector<std::vector<DayFind>> onDay(days.size());
    // A milestone day's finds lie before every later one.
    for (size_t k = 0; k < days.size(); ++k) {
        onDay[k].reserve(size_t(onDayCount[k]));
        findsBefore[k + 1] += onDayCount[k];
    }
    std::partial_sum(findsBefore.begin(), findsBefore.end(), findsBefore.begin());
    for (qsizetype i = 0; i < caches.findCount(); ++i) {
        const CacheLines::FoundCache found = caches.find(i);
        if (found.day == 0)
            continue;
        const size_t at = dayAt(found.day);
        if (at < days.size() && days[at] == found.day)
            onDay[at].push_back({quint64(found.logId), quint32(i)});
    }
    for (auto &day : onDay)
        std::sort(day.begin(), day.end());
    std::vector<qint32> out;
    for (const Milestone &m : finds.milestones) {
        const size_t k = dayAt(qint32(m.date.toJulianDay()));
        const qint64 at = m.find - 1 - findsBefore[k];
        out.push_back(at >= 0 && at < qint64(onDay[k].size()) ? caches.find(onDay[k][size_t(at)].find).cache
                                                              : -1);
    }
    return out;
}

} // namespace

qint32 CountedTexts::own(const QString &text)
{
    Q_ASSERT(!m_texts || m_texts == m_own.get());
    if (!m_own) {
        m_own = std::make_shared<CacheLines::TextList>();
        m_texts = m_own.get();
    }
    if (text.isEmpty())
        return -1;
    m_own->append(text);
    return qint32(m_own->size() - 1);
}

TextCounts::TextCounts(std::initializer_list<value_type> counts)
{
    for (const auto &[text, finds] : counts)
        emplace_back(text, finds);
}

std::vector<TextCounts::value_type> TextCounts::first(size_t count) const
{
    std::vector<value_type> out;
    for (size_t at = 0; at < std::min(count, size()); ++at)
        out.push_back((*this)[at]);
    return out;
}

qint64 TextCounts::findsOf(QStringView text) const
{
    // Compared as bytes: a list of a text per cache is not decoded for it.
    CacheLines::TextList wanted;
    wanted.append(text);
    for (size_t at = 0; at < size(); ++at) {
        if (bytes(at) == wanted.bytes(0))
            return finds(at);
    }
    return 0;
}

void StateCounts::sort()
{
    std::sort(m_entries.begin(), m_entries.end(), [this](const Entry &a, const Entry &b) {
        if (a.country != b.country)
            return a.country < b.country;
        return a.finds != b.finds ? a.finds > b.finds
                                  : CacheLines::TextList::before(bytes(a.state), bytes(b.state));
    });
}

QString ratingText(int index)
{
    return index % 2 == 0 ? QString::number(index / 2 + 1) : QStringLiteral("%1.5").arg(index / 2 + 1);
}

CacheStatistics computeCacheStatistics(const CacheLines &caches, const FindStatistics &finds)
{
    CacheStatistics s;
    const auto ref = [&](qint32 cache) {
        return cache < 0 ? CacheRef() : CacheRef{caches.code(cache), caches.name(cache)};
    };

    // First, as each figure's working memory is given up before the next is made.
    for (const qint32 cache : milestoneCaches(caches, finds))
        s.milestones.push_back(ref(cache));

    Tally types(caches.types()), containers(caches.containers()), countries(caches.countries()),
        owners(caches.owners());
    // Per find its country and state as counted (-1 unknown), as one number to be sorted and counted.
    std::vector<quint64> places;
    places.reserve(size_t(caches.findCount()));
    const auto place = [](qint32 country, qint32 state) {
        return quint64(quint32(country)) << 32 | quint32(state);
    };
    // A state as counted, where its list has texts alike.
    std::vector<qint32> stateOf;
    if (!caches.states().distinct()) {
        const Tally states(caches.states());
        stateOf.resize(caches.states().size());
        for (size_t i = 0; i < stateOf.size(); ++i)
            stateOf[i] = states.first(qint32(i));
    }
    const auto stateAs = [&stateOf](qint32 state) {
        return state < 0 || stateOf.empty() ? state : stateOf[size_t(state)];
    };
    std::vector<qint64> hiddenMonths;
    // A hidden date after today is no real one: a 9999-12-31 would stretch the months over eight thousand
    // years. Nor do the months go on past today's for a find dated later.
    const auto lastDay = qint32(today().toJulianDay());
    int latestMonth = -1;
    qint32 latestFindDay = 0; // its month is the latest month of a find's date
    qint32 oldest = -1;

    QByteArray whole; // for a name's bytes
    for (qsizetype i = 0; i < caches.findCount(); ++i) {
        const CacheLines::FoundCache found = caches.find(i);
        latestFindDay = std::max(latestFindDay, found.day);
        const qint32 index = found.cache;
        if (index < 0) {
            ++s.unknownDifficultyTerrain;
            types.add(-1);
            containers.add(-1);
            countries.add(-1);
            places.push_back(place(-1, -1));
            ++s.unknownHidden;
            continue;
        }
        const CacheLines::Cache c = caches.cache(index);
        if (c.difficulty >= 0 && c.terrain >= 0)
            ++s.difficultyTerrain[size_t(c.difficulty)][size_t(c.terrain)];
        else
            ++s.unknownDifficultyTerrain;
        types.add(c.type);
        containers.add(c.container);
        countries.add(c.country);
        places.push_back(place(countries.first(c.country), stateAs(c.state)));
        // An owner of an empty name is no owner.
        if (owners.first(c.owner) >= 0)
            owners.add(c.owner);
        if (c.archived)
            ++s.archivedFinds;
        // From the bytes where they tell it: decoding every name would cost more than all the cache figures.
        int letter = nameInitialOfBytes(caches.nameBytes(index, whole));
        if (letter == kDecodeName)
            letter = nameInitial(caches.name(index));
        if (letter >= 0)
            ++s.nameInitials[size_t(letter)];

        const int month = c.hidden <= lastDay ? monthIndex(c.hidden) : -1;
        if (month < CacheStatistics::kFirstHiddenMonth) {
            ++s.unknownHidden;
        } else {
            const auto at = size_t(month - CacheStatistics::kFirstHiddenMonth);
            if (hiddenMonths.size() <= at)
                hiddenMonths.resize(at + 1, 0);
            ++hiddenMonths[at];
            latestMonth = std::max(latestMonth, month);
            if (oldest < 0 || c.hidden < caches.cache(oldest).hidden)
                oldest = index;
        }
    }

    for (int d = 0; d < CacheStatistics::kRatings; ++d) {
        for (int t = 0; t < CacheStatistics::kRatings; ++t)
            s.difficultyTerrainFound += s.difficultyTerrain[size_t(d)][size_t(t)] > 0 ? 1 : 0;
    }
    // Each list's working memory is given up before the next is made.
    s.cacheTypes = types.counts();
    s.containers = containers.counts();
    stateOf = {};
    // The countries in their order; each place's country by its place in that order.
    const std::vector<qint32> countryOrder = countries.ranked();
    std::vector<qint32> rankOf(caches.countries().size() + 1);
    s.countries = TextCounts(caches.countries());
    s.countries.reserve(countryOrder.size());
    for (size_t r = 0; r < countryOrder.size(); ++r) {
        rankOf[size_t(countryOrder[r] + 1)] = qint32(r);
        s.countries.add(countryOrder[r], countries.finds(countryOrder[r]));
    }
    countries.clear();
    std::sort(places.begin(), places.end());
    size_t distinctPlaces = 0;
    for (size_t i = 0; i < places.size(); ++i)
        distinctPlaces += i == 0 || places[i] != places[i - 1] ? 1 : 0;
    s.states = StateCounts(caches.states());
    s.states.reserve(distinctPlaces);
    for (size_t i = 0; i < places.size();) {
        size_t j = i;
        while (j < places.size() && places[j] == places[i])
            ++j;
        const auto state = qint32(quint32(places[i]));
        s.states.add(rankOf[size_t(qint32(places[i] >> 32) + 1)], state, qint64(j - i));
        i = j;
    }
    places = {};
    rankOf = {};
    s.states.sort();

    latestMonth = std::min(std::max(latestMonth, monthIndex(latestFindDay)), monthIndex(lastDay));
    if (latestMonth >= CacheStatistics::kFirstHiddenMonth)
        hiddenMonths.resize(size_t(latestMonth - CacheStatistics::kFirstHiddenMonth + 1), 0);
    s.hiddenMonthsFound =
        int(std::count_if(hiddenMonths.begin(), hiddenMonths.end(), [](qint64 n) { return n > 0; }));
    s.hiddenMonths = std::move(hiddenMonths);

    if (oldest >= 0)
        s.oldestCache = std::pair{ref(oldest), QDate::fromJulianDay(caches.cache(oldest).hidden)};

    s.owners = owners.counts(10);

    const auto extreme = [&](CacheLines::Direction d) -> std::optional<CacheExtreme> {
        const CacheLines::Position &p = caches.extremes()[size_t(d)];
        if (p.cache < 0)
            return std::nullopt;
        return CacheExtreme{ref(p.cache), p.lat, p.lon};
    };
    s.northernmost = extreme(CacheLines::North);
    s.southernmost = extreme(CacheLines::South);
    s.easternmost = extreme(CacheLines::East);
    s.westernmost = extreme(CacheLines::West);
    return s;
}

FindStatistics withCacheStatistics(FindStatistics stats, const std::shared_ptr<const CacheLines> &caches)
{
    if (caches) {
        CacheStatistics figures = computeCacheStatistics(*caches, stats);
        figures.lines = caches;
        stats.caches = std::make_shared<const CacheStatistics>(std::move(figures));
    }
    return stats;
}
