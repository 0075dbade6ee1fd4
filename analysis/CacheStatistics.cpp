#include "CacheStatistics.h"

#include "CacheLines.h"
#include "Challenges.h"
#include "Statistics.h"
#include "Today.h"

#include <QDate> // for QDate

#include <algorithm>
#include <numeric>
#include <tuple>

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

// Texts whose bytes differ may read the same (a character reference and its character, an empty text and
// an unknown one): their counts are summed under one text. Sorted and merged in one vector: a std::map took a
// node and a walk of string compares per text, and a list may hold a text per cache.
void mergeSameTexts(TextCounts &counts)
{
    std::sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    auto into = counts.begin();
    for (auto at = counts.begin(); at != counts.end(); ++at) {
        if (into != counts.begin() && (into - 1)->first == at->first) {
            (into - 1)->second += at->second;
            continue;
        }
        if (into != at)
            *into = std::move(*at);
        ++into;
    }
    counts.erase(into, counts.end());
}

bool byFindsThenText(const std::pair<QString, qint64> &a, const std::pair<QString, qint64> &b)
{
    return a.second != b.second ? a.second > b.second : a.first < b.first;
}

// The numbers of the texts with finds, one per text as it reads, with the finds of every text that reads the
// same (a character reference and its character) summed under the first in `perText`; by text. Sorted as
// numbers, not as pairs of texts and counts: a list may hold a text per cache.
std::vector<qint32> mergedTexts(const std::vector<QString> &texts, std::vector<qint64> &perText)
{
    std::vector<qint32> at;
    at.reserve(size_t(std::count_if(perText.begin(), perText.end(), [](qint64 n) { return n > 0; })));
    for (size_t i = 0; i < texts.size(); ++i) {
        if (perText[i] > 0)
            at.push_back(qint32(i));
    }
    std::sort(at.begin(), at.end(),
              [&texts](qint32 a, qint32 b) { return texts[size_t(a)] < texts[size_t(b)]; });
    auto into = at.begin();
    for (const qint32 i : at) {
        if (into != at.begin() && texts[size_t(*(into - 1))] == texts[size_t(i)]) {
            perText[size_t(*(into - 1))] += perText[size_t(i)];
            continue;
        }
        *into++ = i;
    }
    at.erase(into, at.end());
    return at;
}

// Counts under distinct texts, by finds descending, then by text; the empty text counts as unknown.
TextCounts sortedCounts(const std::vector<QString> &texts, std::vector<qint64> perText, qint64 unknown)
{
    const std::vector<qint32> at = mergedTexts(texts, perText);
    TextCounts out;
    out.reserve(at.size() + 1);
    for (const qint32 i : at) {
        if (texts[size_t(i)].isEmpty())
            unknown += perText[size_t(i)];
        else
            out.emplace_back(texts[size_t(i)], perText[size_t(i)]);
    }
    if (unknown > 0)
        out.emplace_back(QString(), unknown);
    std::sort(out.begin(), out.end(), byFindsThenText);
    return out;
}

} // namespace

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

    std::vector<qint64> types(caches.types().size()), containers(caches.containers().size()),
        countries(caches.countries().size()), owners(caches.owners().size());
    qint64 unknownType = 0, unknownContainer = 0, unknownCountry = 0;
    // Per find its country and state (-1 unknown), as one number to be sorted and counted.
    std::vector<quint64> states;
    states.reserve(size_t(caches.findCount()));
    const auto place = [](qint32 country, qint32 state) {
        return quint64(quint32(country)) << 32 | quint32(state);
    };
    std::vector<qint64> hiddenMonths;
    // A hidden date after today is no real one: a 9999-12-31 would stretch the months over eight thousand
    // years. Nor do the months go on past today's for a find dated later.
    const auto lastDay = qint32(today().toJulianDay());
    int latestMonth = -1;
    qint32 latestFindDay = 0; // its month is the latest month of a find's date
    qint32 oldest = -1;

    // A milestone is the n-th dated find in the order of day, log id and position in the file, and its day is
    // known from the dates: only the finds of the milestones' days are kept and sorted, of all others only
    // how many lie before each of those days. Per milestone day: the finds before it, its finds as (log id,
    // an unknown one after every number; position).
    std::vector<qint32> milestoneDays;
    for (const Milestone &m : finds.milestones)
        milestoneDays.push_back(qint32(m.date.toJulianDay()));
    std::sort(milestoneDays.begin(), milestoneDays.end());
    milestoneDays.erase(std::unique(milestoneDays.begin(), milestoneDays.end()), milestoneDays.end());
    std::vector<qint64> findsBefore(milestoneDays.size() + 1, 0);
    std::vector<std::vector<std::pair<quint64, qsizetype>>> onDay(milestoneDays.size());

    QByteArray whole; // for a name's bytes
    for (qsizetype i = 0; i < caches.findCount(); ++i) {
        const CacheLines::FoundCache found = caches.find(i);
        if (found.day != 0) {
            latestFindDay = std::max(latestFindDay, found.day);
            const auto after =
                size_t(std::upper_bound(milestoneDays.begin(), milestoneDays.end(), found.day) -
                       milestoneDays.begin());
            ++findsBefore[after]; // before every milestone day from `after` on: summed below
            if (after > 0 && milestoneDays[after - 1] == found.day)
                onDay[after - 1].push_back({quint64(found.logId), i});
        }
        const qint32 index = found.cache;
        if (index < 0) {
            ++s.unknownDifficultyTerrain;
            ++unknownType;
            ++unknownContainer;
            ++unknownCountry;
            states.push_back(place(-1, -1));
            ++s.unknownHidden;
            continue;
        }
        const CacheLines::Cache c = caches.cache(index);
        if (c.difficulty >= 0 && c.terrain >= 0)
            ++s.difficultyTerrain[size_t(c.difficulty)][size_t(c.terrain)];
        else
            ++s.unknownDifficultyTerrain;
        ++(c.type >= 0 ? types[size_t(c.type)] : unknownType);
        ++(c.container >= 0 ? containers[size_t(c.container)] : unknownContainer);
        ++(c.country >= 0 ? countries[size_t(c.country)] : unknownCountry);
        states.push_back(place(c.country, c.state));
        if (c.owner >= 0)
            ++owners[size_t(c.owner)];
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
    s.cacheTypes = sortedCounts(caches.types(), std::move(types), unknownType);
    s.containers = sortedCounts(caches.containers(), std::move(containers), unknownContainer);
    s.countries = sortedCounts(caches.countries(), std::move(countries), unknownCountry);
    // Per country and state text the finds, sorted by both texts; then each country's in the countries'
    // order.
    std::sort(states.begin(), states.end());
    std::vector<std::tuple<QString, QString, qint64>> statesByText;
    s.states.reserve(s.countries.size());
    const auto text = [](const std::vector<QString> &texts, qint32 at) {
        return at >= 0 ? texts[size_t(at)] : QString();
    };
    // Reserved at once: a country and state of its own per cache would grow it to twice its entries.
    size_t places = 0;
    for (size_t i = 0; i < states.size(); ++i)
        places += i == 0 || states[i] != states[i - 1] ? 1 : 0;
    statesByText.reserve(places);
    for (size_t i = 0; i < states.size();) {
        size_t j = i;
        while (j < states.size() && states[j] == states[i])
            ++j;
        statesByText.emplace_back(text(caches.countries(), qint32(states[i] >> 32)),
                                  text(caches.states(), qint32(quint32(states[i]))), qint64(j - i));
        i = j;
    }
    states = {};
    std::sort(statesByText.begin(), statesByText.end(), [](const auto &a, const auto &b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto &[country, n] : s.countries) {
        const auto first =
            std::lower_bound(statesByText.begin(), statesByText.end(), country,
                             [](const auto &e, const QString &c) { return std::get<0>(e) < c; });
        TextCounts counts;
        for (auto at = first; at != statesByText.end() && std::get<0>(*at) == country; ++at)
            counts.emplace_back(std::get<1>(*at), std::get<2>(*at));
        mergeSameTexts(counts);
        std::sort(counts.begin(), counts.end(), byFindsThenText);
        s.states.push_back({country, std::move(counts)});
    }

    latestMonth = std::min(std::max(latestMonth, monthIndex(latestFindDay)), monthIndex(lastDay));
    if (latestMonth >= CacheStatistics::kFirstHiddenMonth)
        hiddenMonths.resize(size_t(latestMonth - CacheStatistics::kFirstHiddenMonth + 1), 0);
    s.hiddenMonthsFound =
        int(std::count_if(hiddenMonths.begin(), hiddenMonths.end(), [](qint64 n) { return n > 0; }));
    s.hiddenMonths = std::move(hiddenMonths);

    std::partial_sum(findsBefore.begin(), findsBefore.end(), findsBefore.begin());
    for (auto &day : onDay)
        std::sort(day.begin(), day.end());
    for (const Milestone &m : finds.milestones) {
        const auto k = size_t(
            std::lower_bound(milestoneDays.begin(), milestoneDays.end(), qint32(m.date.toJulianDay())) -
            milestoneDays.begin());
        const qint64 at = m.find - 1 - findsBefore[k];
        s.milestones.push_back(at >= 0 && at < qint64(onDay[k].size())
                                   ? ref(caches.find(onDay[k][size_t(at)].second).cache)
                                   : CacheRef());
    }

    if (oldest >= 0)
        s.oldestCache = std::pair{ref(oldest), QDate::fromJulianDay(caches.cache(oldest).hidden)};

    std::vector<qint32> byOwner = mergedTexts(caches.owners(), owners);
    std::erase_if(byOwner, [&](qint32 o) { return caches.owners()[size_t(o)].isEmpty(); });
    const auto ten = byOwner.begin() + std::min<qsizetype>(qsizetype(byOwner.size()), 10);
    std::partial_sort(byOwner.begin(), ten, byOwner.end(), [&](qint32 a, qint32 b) {
        return byFindsThenText({caches.owners()[size_t(a)], owners[size_t(a)]},
                               {caches.owners()[size_t(b)], owners[size_t(b)]});
    });
    for (auto o = byOwner.begin(); o != ten; ++o)
        s.owners.emplace_back(caches.owners()[size_t(*o)], owners[size_t(*o)]);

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
