#include "CacheFigures.h"

#include "JsonBytes.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Statistics.h"

#include <QJsonArray>  // for QJsonArray
#include <QJsonObject> // for QJsonObject
#include <QStringList> // for QStringList

#include <algorithm>
#include <vector>

namespace {

QJsonValue textJson(const QString &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A cache as the text block names it: "GC1A2B3 Am Mühlbach", a dash for what is unknown.
QString cacheText(const CacheRef &c)
{
    const QString code = c.code.isNull() ? QStringLiteral("–") : c.code;
    return c.name.isNull() ? code : code + u' ' + c.name;
}

QString keyText(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("(unbekannt)") : text;
}

FigureValue difficultyTerrain(const CacheStatistics &c)
{
    FigureValue v;
    QJsonObject json;
    for (int d = 0; d < CacheStatistics::kRatings; ++d) {
        QStringList row;
        for (int t = 0; t < CacheStatistics::kRatings; ++t) {
            const qint64 n = c.difficultyTerrain[size_t(d)][size_t(t)];
            json.insert(ratingText(d) + u'/' + ratingText(t), n);
            row.append(numberText(n));
        }
        v.rows.push_back({ratingText(d), row.join(u' ')});
    }
    v.json = jsonOf(json);
    return v;
}

// The entries in the order of QJsonObject's keys, which is QString's. A list may hold a text per cache: it is
// written straight, not built as a QJsonObject of them all and copied again by QJsonDocument's writer.
template <typename Entry> std::vector<const Entry *> byKey(const std::vector<Entry> &entries)
{
    std::vector<const Entry *> sorted;
    sorted.reserve(entries.size());
    for (const Entry &e : entries)
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry *a, const Entry *b) { return a->first < b->first; });
    return sorted;
}

void appendCounts(JsonBytes &json, const TextCounts &counts)
{
    json.openObject();
    for (const auto *entry : byKey(counts)) {
        json.key(entry->first);
        json.number(entry->second);
    }
    json.closeObject();
}

FigureValue textCounts(const TextCounts &counts, FigureForms forms)
{
    FigureValue v;
    if (forms.rows) {
        v.rows.reserve(counts.size());
        for (const auto &[text, n] : counts)
            v.rows.push_back({keyText(text), numberText(n)});
    }
    if (!forms.json)
        return v;
    JsonBytes json;
    appendCounts(json, counts);
    v.json = json.take();
    return v;
}

FigureValue states(const CacheStatistics &c, FigureForms forms)
{
    FigureValue v;
    if (forms.rows) {
        for (const auto &[country, perState] : c.states) {
            for (const auto &[state, n] : perState)
                v.rows.push_back({keyText(country) + QStringLiteral(" / ") + keyText(state), numberText(n)});
        }
    }
    if (!forms.json)
        return v;
    JsonBytes json;
    json.openObject();
    for (const auto *country : byKey(c.states)) {
        json.key(country->first);
        appendCounts(json, country->second);
    }
    json.closeObject();
    v.json = json.take();
    return v;
}

FigureValue hiddenMonths(const CacheStatistics &c)
{
    FigureValue v;
    const int last = CacheStatistics::kFirstHiddenMonth + int(c.hiddenMonths.size()) - 1;
    if (last / 12 > 9999) {
        // Beyond four digits of year the keys no longer ascend as texts: QJsonObject orders them.
        QJsonObject json;
        for (size_t i = 0; i < c.hiddenMonths.size(); ++i)
            json.insert(monthKey(CacheStatistics::kFirstHiddenMonth + int(i)), c.hiddenMonths[i]);
        v.json = jsonOf(json);
        return v;
    }
    JsonBytes json;
    json.openObject();
    for (size_t i = 0; i < c.hiddenMonths.size(); ++i) {
        json.key(monthKey(CacheStatistics::kFirstHiddenMonth + int(i)));
        json.number(c.hiddenMonths[i]);
    }
    json.closeObject();
    v.json = json.take();
    return v;
}

FigureValue best(qint64 finds, const std::vector<int> &at, const char16_t *listKey, const char16_t *inWhat,
                 QString (*keyOf)(int))
{
    if (at.empty())
        return {kJsonNull, QStringLiteral("–"), {}};
    QJsonArray json;
    QStringList texts;
    for (const int i : at) {
        json.append(keyOf(i));
        texts.append(keyOf(i));
    }
    return {jsonOf(QJsonObject{{QStringLiteral("finds"), finds}, {QString::fromUtf16(listKey), json}}),
            findsText(finds) + QString::fromUtf16(inWhat) + texts.join(QStringLiteral(", ")),
            {}};
}

FigureValue oldestCache(const CacheStatistics &c)
{
    if (!c.oldestCache)
        return {kJsonNull, QStringLiteral("–"), {}};
    const auto &[cache, hidden] = *c.oldestCache;
    return {jsonOf(QJsonObject{{QStringLiteral("code"), textJson(cache.code)},
                               {QStringLiteral("name"), textJson(cache.name)},
                               {QStringLiteral("hidden"), hidden.toString(Qt::ISODate)}}),
            cacheText(cache) + QStringLiteral(", versteckt am ") + dateText(hidden),
            {}};
}

FigureValue owners(const CacheStatistics &c)
{
    FigureValue v;
    QJsonArray json;
    for (const auto &[name, n] : c.owners) {
        json.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("finds"), n}});
        v.rows.push_back({name, numberText(n)});
    }
    v.json = jsonOf(json);
    return v;
}

FigureValue extreme(const std::optional<CacheExtreme> &e)
{
    if (!e)
        return {kJsonNull, QStringLiteral("–"), {}};
    return {jsonOf(QJsonObject{{QStringLiteral("code"), textJson(e->cache.code)},
                               {QStringLiteral("name"), textJson(e->cache.name)},
                               {QStringLiteral("lat"), e->lat},
                               {QStringLiteral("lon"), e->lon}}),
            cacheText(e->cache) + QStringLiteral(" (%1, %2)").arg(e->lat, 0, 'g', 10).arg(e->lon, 0, 'g', 10),
            {}};
}

// The milestones of the date figures, each with its find's cache.
FigureValue milestones(const FindStatistics &s, const CacheStatistics &c)
{
    FigureValue v;
    QJsonArray json;
    for (size_t i = 0; i < s.milestones.size(); ++i) {
        const Milestone &m = s.milestones[i];
        const CacheRef cache = i < c.milestones.size() ? c.milestones[i] : CacheRef();
        json.append(
            QJsonObject{{QStringLiteral("find"), m.find},
                        {QStringLiteral("date"), m.date.isValid() ? QJsonValue(m.date.toString(Qt::ISODate))
                                                                  : QJsonValue(QJsonValue::Null)},
                        {QStringLiteral("code"), textJson(cache.code)},
                        {QStringLiteral("name"), textJson(cache.name)}});
        v.rows.push_back({numberText(m.find), dateText(m.date) + u' ' + cacheText(cache)});
    }
    v.json = jsonOf(json);
    return v;
}

} // namespace

void appendCacheFigures(std::vector<Figure> &figures, const FindStatistics &s, FigureForms forms)
{
    if (!s.caches)
        return;
    const CacheStatistics &c = *s.caches;
    for (Figure &f : figures) {
        if (QLatin1String(f.key) == QLatin1String("milestones"))
            f.value = milestones(s, c);
    }
    const auto months = qint64(c.hiddenMonths.size());
    std::vector<Figure> more = {
        {"bestMonth", u"Bester Monat",
         best(s.bestMonthFinds, s.bestMonths, u"months", u" im Monat ", monthKey)},
        {"bestYear", u"Bestes Jahr", best(s.bestYearFinds, s.bestYears, u"years", u" im Jahr ", yearKey)},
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
