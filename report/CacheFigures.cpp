/*
 * Turns a run's cache statistics into report figures, each under a key with a JSON value and, for
 * the text block, a text or rows. appendCacheFigures() is the way in: it rewrites the milestones
 * figure already in the list, then appends the cache figures in a fixed order. Small figures are
 * built at once, while the lists of texts and states are handed over as callbacks that read the
 * statistics when called, so the statistics must outlive the figures. Keys within a JSON object
 * are kept in order, by sorting or by the order in which the code writes them.
 */
#include "CacheFigures.h"

#include "JsonBytes.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Statistics.h"

#include <QStringList> // for QStringList

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// A cache as the text block names it: "GC1A2B3 Am Mühlbach", a dash for what is unknown.
QString cacheText(const CacheRef &c)
{
    const QString code = c.code.isNull() ? QStringLiteral("–") : c.code;
    return c.name.isNull() ? code : code + u' ' + c.name;
}

QString keyText(const QString &text)
{
    // Stands in for an empty text in the rows only; the JSON writes an empty text as the key it
    // is.
    return text.isEmpty() ? QStringLiteral("(unbekannt)") : text;
}

// The bytes of appendCounts() when every text is ASCII without an escape, as nearly all are: a list of a
// text per cache reserved at once is not held in up to twice its bytes by doubling.
qsizetype countsJsonSize(const TextCounts &counts)
{
    qsizetype size = 2;
    for (size_t at = 0; at < counts.size(); ++at) {
        size += counts.bytes(at).size() + 4;
        for (qint64 rest = counts.finds(at); rest >= 10; rest /= 10)
            ++size;
    }
    return size;
}

// Counts under texts that are distinct, as a JSON object.
void appendCounts(JsonBytes &json, const std::vector<std::pair<QString, qint64>> &counts)
{
    json.openObject();
    for (const auto *entry : inKeyOrder(counts, [](const auto &e) { return QStringView(e.first); })) {
        json.key(entry->first);
        json.number(entry->second);
    }
    json.closeObject();
}

// The same for `n` counts of a list, each given by its place (`bytesAt`, `textAt`, `findsAt`): ordered by
// their bytes, and decoded one at a time as they are written.
template <typename BytesAt, typename TextAt, typename FindsAt>
void appendCounts(JsonBytes &json, size_t n, BytesAt bytesAt, TextAt textAt, FindsAt findsAt)
{
    // Only the places 0 to n - 1 are sorted. The three accessors are asked by original place, so
    // text and count stay paired without the list being moved.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return CacheLines::TextList::before(bytesAt(a), bytesAt(b)); });
    json.openObject();
    for (const size_t at : order) {
        json.key(textAt(at));
        json.number(findsAt(at));
    }
    json.closeObject();
}

// Binds the template above to the whole list, so a place in the sort is a place in `counts`. The
// lambdas are used only during this call, so references are enough.
void appendCounts(JsonBytes &json, const TextCounts &counts)
{
    appendCounts(
        json, counts.size(), [&](size_t at) { return counts.bytes(at); },
        [&](size_t at) { return counts.text(at); }, [&](size_t at) { return counts.finds(at); });
}

FigureValue difficultyTerrain(const CacheStatistics &c)
{
    // "1.5/1" comes before "1/1" among the keys: the point is before the slash.
    FigureValue v;
    std::vector<std::pair<QString, qint64>> counts;
    // Every combination gets an entry, those without a find with 0, so the JSON has kRatings times
    // kRatings keys whatever was found. Difficulty stands before the slash and terrain after it;
    // the text block has a row per difficulty with the terrain counts side by side.
    for (int d = 0; d < CacheStatistics::kRatings; ++d) {
        QStringList row;
        for (int t = 0; t < CacheStatistics::kRatings; ++t) {
            const qint64 n = c.difficultyTerrain[size_t(d)][size_t(t)];
            counts.push_back({ratingText(d) + u'/' + ratingText(t), n});
            row.append(numberText(n));
        }
        v.rows.push_back({ratingText(d), row.join(u' ')});
    }
    JsonBytes json;
    appendCounts(json, counts);
    v.json = json.take();
    return v;
}

// The rows and the JSON of a list that may hold a text per cache are given where they are read
// (FigureValue), from `counts`, which outlives the figures as they hold the run's statistics.
FigureValue textCounts(const TextCounts &counts, FigureForms forms)
{
    FigureValue v;
    // A form not asked for leaves its callback unset. The rows come in the order of `counts`, the
    // JSON in the order of its keys.
    if (forms.rows) {
        v.eachRow = [&counts](const auto &row) {
            for (const auto &[text, n] : counts)
                row(keyText(text), numberText(n));
        };
    }
    if (forms.json) {
        v.writeJson = [&counts](JsonBytes &json) {
            json.bytes().reserve(json.bytes().size() + countsJsonSize(counts));
            appendCounts(json, counts);
        };
    }
    return v;
}

// A country's states, as they stand together in CacheStatistics::states: `states` of them from `first` on.
struct CountryStates
{
    QString country;
    // A place in CacheStatistics::states, not a country's number: with `first` 5 and `states` 3
    // the entries 5, 6 and 7 belong to the country.
    size_t first;
    size_t states;
};

// Groups neighbouring entries with the same country number: the numbers 2, 2, 0 give one group
// from place 0 with two states and one from place 2 with one. It relies on a country's states
// being adjacent; a country split in two would come out as two groups and so as a repeated key in
// the JSON.
std::vector<CountryStates> byCountry(const CacheStatistics &c)
{
    std::vector<CountryStates> out;
    for (size_t at = 0; at < c.states.size();) {
        size_t end = at;
        while (end < c.states.size() && c.states.country(end) == c.states.country(at))
            ++end;
        out.push_back({c.countries.text(size_t(c.states.country(at))), at, end - at});
        at = end;
    }
    return out;
}

// The rows are flat, one per state as "country / state"; the JSON is nested, an object per country
// with its states' finds inside. Both callbacks keep a reference to `c`.
FigureValue states(const CacheStatistics &c, FigureForms forms)
{
    FigureValue v;
    if (forms.rows) {
        v.eachRow = [&c](const auto &row) {
            for (const StateCount &s : c.states) {
                row(keyText(c.countries.text(size_t(s.country))) + QStringLiteral(" / ") + keyText(s.state),
                    numberText(s.finds));
            }
        };
    }
    if (!forms.json)
        return v;
    v.writeJson = [&c](JsonBytes &json) {
        const std::vector<CountryStates> countries = byCountry(c);
        qsizetype size = 2;
        for (const CountryStates &country : countries)
            size += country.country.size() + 4 + 2;
        for (size_t at = 0; at < c.states.size(); ++at) {
            size += c.states.stateBytes(at).size() + 4;
            for (qint64 rest = c.states.finds(at); rest >= 10; rest /= 10)
                ++size;
        }
        json.bytes().reserve(json.bytes().size() + size);
        json.openObject();
        for (const auto *country :
             inKeyOrder(countries, [](const auto &e) { return QStringView(e.country); })) {
            json.key(country->country);
            // appendCounts() numbers the places from 0 within the country, and adding `first`
            // turns them into places in c.states: with `first` 5, place 2 is entry 7.
            const size_t first = country->first;
            appendCounts(
                json, country->states, [&](size_t at) { return c.states.stateBytes(first + at); },
                [&](size_t at) { return c.states.state(first + at); },
                [&](size_t at) { return c.states.finds(first + at); });
        }
        json.closeObject();
    };
    return v;
}

FigureValue hiddenMonths(const CacheStatistics &c)
{
    // Sorted as keys, not taken in the months' order: beyond four digits of year the keys no longer ascend
    // as texts ("10000-01" before "2000-05").
    std::vector<std::pair<QString, qint64>> counts;
    counts.reserve(c.hiddenMonths.size());
    // Place i is the month i months after kFirstHiddenMonth; months without a find are kept with
    // 0.
    for (size_t i = 0; i < c.hiddenMonths.size(); ++i)
        counts.push_back({monthKey(CacheStatistics::kFirstHiddenMonth + int(i)), c.hiddenMonths[i]});
    JsonBytes json;
    appendCounts(json, counts);
    return {json.take(), QString(), {}};
}

// Serves the best month and the best year alike. `at` holds the months or years that share the
// count and `keyOf` turns each into its key: with 12 finds in 2019-05 and in 2020-07, the JSON
// gets "finds" 12 and both months, and the text names both after one count.
FigureValue best(qint64 finds, const std::vector<int> &at, const char *listKey, const char16_t *inWhat,
                 QString (*keyOf)(int))
{
    // Without a best month or year the JSON value is null and the text a dash, not an object with
    // an empty list.
    if (at.empty())
        return {kJsonNull, QStringLiteral("–"), {}};
    QStringList texts;
    for (const int i : at)
        texts.append(keyOf(i));
    // "finds" comes before either list's key, "months" or "years".
    JsonBytes json;
    json.openObject();
    json.key("finds");
    json.number(finds);
    json.key(listKey);
    json.texts(texts);
    json.closeObject();
    return {
        json.take(), findsText(finds) + QString::fromUtf16(inWhat) + texts.join(QStringLiteral(", ")), {}};
}

FigureValue oldestCache(const CacheStatistics &c)
{
    if (!c.oldestCache)
        return {kJsonNull, QStringLiteral("–"), {}};
    const auto &[cache, hidden] = *c.oldestCache;
    JsonBytes json;
    json.openObject();
    json.key("code");
    json.textOrNull(cache.code);
    json.key("hidden");
    writeDateJson(json, hidden);
    json.key("name");
    json.textOrNull(cache.name);
    json.closeObject();
    return {json.take(), cacheText(cache) + QStringLiteral(", versteckt am ") + dateText(hidden), {}};
}

// An array, not an object: it keeps the order of c.owners and allows a name to occur twice.
// Without owners it is empty and there are no rows.
FigureValue owners(const CacheStatistics &c)
{
    FigureValue v;
    JsonBytes json;
    json.openArray();
    for (const auto &[name, n] : c.owners) {
        json.openObject();
        json.key("finds");
        json.number(n);
        json.key("name");
        json.text(name);
        json.closeObject();
        v.rows.push_back({name, numberText(n)});
    }
    json.closeArray();
    v.json = json.take();
    return v;
}

FigureValue extreme(const std::optional<CacheExtreme> &e)
{
    if (!e)
        return {kJsonNull, QStringLiteral("–"), {}};
    JsonBytes json;
    json.openObject();
    json.key("code");
    json.textOrNull(e->cache.code);
    json.key("lat");
    json.decimal(e->lat);
    json.key("lon");
    json.decimal(e->lon);
    json.key("name");
    json.textOrNull(e->cache.name);
    json.closeObject();
    // Coordinates have up to ten significant digits, without trailing zeros. arg() works on the
    // literal alone before it is joined to the name, so a cache named "%1" is not taken for a
    // placeholder.
    return {json.take(),
            cacheText(e->cache) + QStringLiteral(" (%1, %2)").arg(e->lat, 0, 'g', 10).arg(e->lon, 0, 'g', 10),
            {}};
}

// The milestones of the date figures, each with its find's cache.
FigureValue milestones(const FindStatistics &s, const CacheStatistics &c)
{
    FigureValue v;
    JsonBytes json;
    json.openArray();
    for (size_t i = 0; i < s.milestones.size(); ++i) {
        const Milestone &m = s.milestones[i];
        // Paired by place: entry i of the cache list belongs to milestone i. If that list is
        // shorter, a default CacheRef is used and the milestone still gets its date and number.
        const CacheRef cache = i < c.milestones.size() ? c.milestones[i] : CacheRef();
        json.openObject();
        json.key("code");
        json.textOrNull(cache.code);
        json.key("date");
        writeDateJson(json, m.date);
        json.key("find");
        json.number(m.find);
        json.key("name");
        json.textOrNull(cache.name);
        json.closeObject();
        v.rows.push_back({numberText(m.find), dateText(m.date) + u' ' + cacheText(cache)});
    }
    json.closeArray();
    v.json = json.take();
    return v;
}

} // namespace

void appendCacheFigures(std::vector<Figure> &figures, const FindStatistics &s, FigureForms forms)
{
    if (!s.caches)
        return;
    const CacheStatistics &c = *s.caches;
    // The whole value is replaced, so the milestones figure has to be in the list before this
    // call; without one nothing is replaced and none is added. Keys are compared as texts, not as
    // pointers.
    for (Figure &f : figures) {
        if (QLatin1String(f.key) == QLatin1String("milestones"))
            f.value = milestones(s, c);
    }
    const auto months = qint64(c.hiddenMonths.size());
    // The order here is the order in which the figures follow the earlier ones. Best month and
    // best year come from `s`, not from the cache data, yet they too are left out when the early
    // return is taken.
    std::vector<Figure> more = {
        {"bestMonth", u"Bester Monat",
         best(s.bestMonthFinds, s.bestMonths, "months", u" im Monat ", monthKey)},
        {"bestYear", u"Bestes Jahr", best(s.bestYearFinds, s.bestYears, "years", u" im Jahr ", yearKey)},
        {"difficultyTerrainFound", u"D/T-Kombinationen", ofAll(c.difficultyTerrainFound, 81)},
        {"unknownDifficultyTerrain", u"Funde ohne gültige D/T-Wertung", count(c.unknownDifficultyTerrain)},
        {"difficultyTerrain", u"Funde nach Schwierigkeit (Zeile) und Gelände (Spalte 1 bis 5)",
         difficultyTerrain(c)},
        {"cacheTypes", u"Cachetypen", textCounts(c.cacheTypes, forms)},
        {"containers", u"Behältergrößen", textCounts(c.containers, forms)},
        {"countries", u"Länder", textCounts(c.countries, forms)},
        {"states", u"Regionen", states(c, forms)},
        {"hiddenMonthsFound", u"Versteckmonate seit Mai 2000", ofAll(c.hiddenMonthsFound, months)},
        {"unknownHidden", u"Funde ohne gültiges Versteckdatum", count(c.unknownHidden)},
        {"hiddenMonths", nullptr, hiddenMonths(c)},
        {"oldestCache", u"Ältester Cache", oldestCache(c)},
        {"archivedFinds", u"Funde archivierter Caches", count(c.archivedFinds)},
        {"owners", u"Besitzer mit den meisten Funden", owners(c)},
        {"northernmost", u"Nördlichster Fund", extreme(c.northernmost)},
        {"southernmost", u"Südlichster Fund", extreme(c.southernmost)},
        {"easternmost", u"Östlichster Fund", extreme(c.easternmost)},
        {"westernmost", u"Westlichster Fund", extreme(c.westernmost)},
    };
    for (Figure &f : more)
        figures.push_back(std::move(f));
}
