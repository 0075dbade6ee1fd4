/*
 * Writes the suggested caches as JSON and as text for the page. Suggestions refers to candidates,
 * challenges and cells by index, so `challenges` must be the very list, in the same order, that
 * the indices were made for. suggestionsJson() groups the caches by challenge and cell, while
 * bestJson() starts from the cache and lists the cells it fills; both build the cache itself with
 * cacheJson().
 */
#include "SuggestionFigures.h"

#include "CacheNames.h"
#include "Figures.h"
#include "JsonBytes.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Suggestions.h"

#include <QDate>       // for QDate
#include <QJsonArray>  // for QJsonArray
#include <QJsonObject> // for QJsonObject

#include <cmath>

namespace {

// `value` is evaluated even when it is not known, so callers must pass an expression that works in
// either case.
QJsonValue orNull(bool known, const QJsonValue &value)
{
    return known ? value : QJsonValue(QJsonValue::Null);
}

// Ratings are held as half-step indices from 0: index 3 is 2.5. A negative index means unknown and
// is caught by the caller.
double ratingValue(int index)
{
    return 1 + index * 0.5;
}

QJsonObject cacheJson(const Suggestions &s, qsizetype candidate)
{
    const Suggestions::Candidate &c = s.candidates[size_t(candidate)];
    const ChallengeCache &f = c.cache.fields;
    // Unknown fields are written as null, so these keys are present for every cache. A name or
    // type that is empty but not null stays an empty string.
    QJsonObject json{
        {QStringLiteral("code"), c.cache.code},
        {QStringLiteral("name"), orNull(!f.name.isNull(), f.name)},
        {QStringLiteral("type"), orNull(!f.type.isNull(), f.type)},
        {QStringLiteral("difficulty"), orNull(f.difficulty >= 0, ratingValue(f.difficulty))},
        {QStringLiteral("terrain"), orNull(f.terrain >= 0, ratingValue(f.terrain))},
        {QStringLiteral("hidden"),
         orNull(f.hidden != 0, QDate::fromJulianDay(f.hidden).toString(Qt::ISODate))},
        {QStringLiteral("lat"), orNull(c.cache.hasPosition, c.cache.lat)},
        {QStringLiteral("lon"), orNull(c.cache.hasPosition, c.cache.lon)},
    };
    // Without a home the key is missing altogether; with one, a cache that has no distance gets
    // null. 3.21456 km becomes 3.215.
    if (s.hasHome)
        // To the metre: more digits would claim a precision the coordinates do not have.
        json.insert(QStringLiteral("distanceKm"),
                    orNull(c.distanceKm.has_value(), std::round(c.distanceKm.value_or(0) * 1000) / 1000));
    return json;
}

} // namespace

QByteArray suggestionsJson(const std::vector<ChallengeProgress> &challenges, const Suggestions &s)
{
    QJsonObject json;
    for (const Suggestions::ForChallenge &forChallenge : s.challenges) {
        const ChallengeProgress &p = challenges[size_t(forChallenge.challenge)];
        QJsonObject cells;
        for (const Suggestions::CellCandidates &cell : forChallenge.cells) {
            QJsonArray caches;
            for (const qsizetype k : cell.candidates)
                caches.append(cacheJson(s, k));
            cells.insert(p.cells[size_t(cell.cell)].key, caches);
        }
        // QJsonObject sorts by key, so the order of challenges and cells is not kept, but the
        // order of candidates within a cell's array is. A repeated id would replace the earlier
        // entry.
        json.insert(QString::fromLatin1(p.challenge->id), cells);
    }
    return jsonOf(json);
}

QByteArray bestJson(const std::vector<ChallengeProgress> &challenges, const Suggestions &s)
{
    QJsonArray json;
    // An array, unlike the object above, so the order of `best` reaches the reader.
    for (const Suggestions::Best &best : s.best) {
        QJsonObject cache = cacheJson(s, best.candidate);
        QJsonArray fills;
        for (const Suggestions::Fill &fill : best.fills) {
            const ChallengeProgress &p = challenges[size_t(fill.challenge)];
            fills.append(QJsonObject{{QStringLiteral("challenge"), QString::fromLatin1(p.challenge->id)},
                                     {QStringLiteral("cell"), p.cells[size_t(fill.cell)].key}});
        }
        cache.insert(QStringLiteral("fills"), fills);
        json.append(cache);
    }
    return jsonOf(json);
}

QString kilometresText(double km)
{
    // QString::number() writes a point whatever the locale, hence the replacement; thousands are
    // not grouped: 1234.56 gives "1234,6 km".
    return QString::number(km, 'f', 1).replace(u'.', u',') + QStringLiteral(" km");
}

QString candidateText(const Suggestions &s, qsizetype candidate)
{
    const Suggestions::Candidate &c = s.candidates[size_t(candidate)];
    const ChallengeCache &f = c.cache.fields;
    QStringList about;
    if (!f.type.isEmpty())
        about.append(cacheTypeInGerman(f.type));
    // The ratings appear only as a pair; if either is unknown, both are left out.
    if (f.difficulty >= 0 && f.terrain >= 0)
        about.append(QStringLiteral("D%1/T%2").arg(ratingText(f.difficulty), ratingText(f.terrain)));
    if (c.distanceKm)
        about.append(kilometresText(*c.distanceKm));
    QString text = c.cache.code;
    if (!f.name.isEmpty())
        text += u' ' + f.name;
    // With no details known the brackets go too, leaving the code and, if there is one, the name.
    // The result is plain text, not yet escaped for HTML.
    if (!about.isEmpty())
        text += QStringLiteral(" (") + about.join(QStringLiteral(", ")) + u')';
    return text;
}
