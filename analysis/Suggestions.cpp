/*
 * Turns listing files into caches worth looking for: parsed listings are filtered against a run's
 * finds, ranked, and matched to the missing cells of the challenges. The files are read once, and
 * suggestFor then works per run on that shared result, calling foundAmong first because suggest
 * filters by the found codes. The result names candidates, challenges and cells by index, so it
 * means something only beside the challenge vector it was computed from.
 */
#include "Suggestions.h"

#include "CacheLines.h"
#include "CacheStatistics.h"
#include "ListingLines.h"
#include "platform/FailureMessage.h"
#include "platform/FileName.h"

#include <QFileInfo> // for QFileInfo

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A cache that lacks fields is still listed and only raises the incomplete count, once however
// many fields are missing.
Listing listingOf(const ListingLines &lines)
{
    const CacheLines &caches = lines.caches();
    Listing listing;
    listing.path = lines.file().path();
    for (qsizetype i = 0; i < caches.findCount(); ++i) {
        const qint32 index = caches.find(i).cache;
        const CacheLines::Cache c = caches.cache(index);
        ListedCache l;
        l.code = caches.code(index);
        l.fields.difficulty = c.difficulty;
        l.fields.terrain = c.terrain;
        l.fields.hidden = c.hidden;
        // A copy of its own: the type points into the listing's lines, which are gone when the page is made.
        if (c.type >= 0) {
            const QString &type = caches.types()[size_t(c.type)];
            l.fields.type = QString(type.constData(), type.size());
        }
        l.fields.name = caches.name(index);
        l.archived = c.archived;
        // Positions are looked up by the find's number i, not by the cache index used for the
        // other fields.
        const CacheLines::Position &p = lines.positions()[size_t(i)];
        l.hasPosition = p.cache >= 0;
        l.lat = p.lat;
        l.lon = p.lon;
        if (l.code.isEmpty() || l.fields.name.isEmpty() || l.fields.type.isEmpty() || c.difficulty < 0 ||
            c.terrain < 0 || c.hidden == 0 || !l.hasPosition)
            ++listing.incomplete;
        listing.caches.push_back(std::move(l));
    }
    return listing;
}

} // namespace

Listing readListing(const QString &path)
{
    return listingOf(ListingLines::load(path));
}

Listing listingFromBytes(const QByteArray &bytes)
{
    return listingOf(ListingLines::fromBytes(bytes));
}

QSet<QString> foundAmong(const CacheLines &caches, const QSet<QString> &codes)
{
    // The finds' codes by their bytes, which for a code of ASCII without a character reference are its text
    // in every encoding the file can have: decoding a hundred thousand of them would cost more than the rest.
    const auto plain = [](QByteArrayView code) {
        // An ampersand may begin a character reference, whose bytes differ from the text it stands
        // for; such codes take the decoding path below.
        return std::all_of(code.begin(), code.end(), [](char c) { return quint8(c) < 0x80 && c != '&'; });
    };
    QSet<QByteArray> asBytes;
    for (const QString &code : codes)
        asBytes.insert(code.toUtf8());
    QSet<QString> found;
    QByteArray whole;
    for (qsizetype i = 0; i < caches.findCount(); ++i) {
        const qint32 cache = caches.find(i).cache;
        if (cache < 0)
            continue;
        const QByteArrayView code = caches.codeBytes(cache, whole);
        if (code.isNull())
            continue;
        if (plain(code)) {
            if (asBytes.contains(QByteArray::fromRawData(code.data(), code.size())))
                found.insert(QString::fromLatin1(code));
        } else if (const QString text = caches.code(cache); codes.contains(text)) {
            found.insert(text);
        }
    }
    return found;
}

double distanceKm(const Home &home, double lat, double lon)
{
    constexpr double kEarthRadiusKm = 6371.0088; // the mean radius (IUGG)
    constexpr double kRadians = std::numbers::pi / 180;
    // Longitudes on either side of the 180th meridian need no wrapping: 179 and -179 differ by 358
    // degrees, and the squared sine of half of that, 179 degrees, equals that of 1 degree.
    const double dLat = (lat - home.lat) * kRadians, dLon = (lon - home.lon) * kRadians;
    // The haversine formula, which stays exact for short distances, where the plain law of cosines rounds.
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(home.lat * kRadians) *
                                                                   std::cos(lat * kRadians) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for opposite points, where asin gives NaN and the
    // sort in suggest would lose its order. One degree of latitude gives 2 * 6371.0088 * 0.5
    // degrees in radians, about 111.2 km.
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

Suggestions suggest(const std::vector<ChallengeProgress> &challenges, const std::vector<Listing> &listings,
                    const QSet<QString> &found, const std::optional<Home> &home)
{
    Suggestions s;
    s.hasHome = home.has_value();
    // A code the finds do not know cannot tell a found cache from another, nor lead to a listing: left out.
    QSet<QString> taken;
    for (const Listing &listing : listings) {
        for (const ListedCache &c : listing.caches) {
            // The code is claimed only after these tests, so an archived entry in one listing does
            // not keep out an active one with the same code in a later listing.
            if (c.archived || c.code.isEmpty() || found.contains(c.code) || taken.contains(c.code))
                continue;
            taken.insert(c.code);
            std::optional<double> km;
            if (home && c.hasPosition)
                km = distanceKm(*home, c.lat, c.lon);
            s.candidates.push_back({c, km});
        }
    }
    // Nearest first, those without a distance last; by code otherwise and on a tie.
    const auto before = [](const Suggestions::Candidate &a, const Suggestions::Candidate &b) {
        if (a.distanceKm.has_value() != b.distanceKm.has_value())
            return a.distanceKm.has_value();
        // Both or neither have a distance here, so testing a alone is enough before reading b.
        if (a.distanceKm && *a.distanceKm != *b.distanceKm)
            return *a.distanceKm < *b.distanceKm;
        return a.cache.code < b.cache.code;
    };
    // Sorting has to come before the steps below, which store positions in this vector as indexes.
    std::sort(s.candidates.begin(), s.candidates.end(), before);

    std::vector<std::vector<Suggestions::Fill>> fills(s.candidates.size());
    for (size_t ci = 0; ci < challenges.size(); ++ci) {
        const ChallengeProgress &p = challenges[ci];
        // Such a challenge gets no entry, so a position in s.challenges can differ from the
        // challenge's own index, which is therefore stored as ci.
        if (!p.challenge->cellOf)
            continue;
        std::vector<bool> missing(p.cells.size(), false);
        for (const qsizetype cell : p.missing)
            missing[size_t(cell)] = true;
        std::vector<std::vector<qsizetype>> perCell(p.cells.size());
        for (size_t k = 0; k < s.candidates.size(); ++k) {
            const qsizetype cell = p.challenge->cellOf(s.candidates[k].cache.fields, p.cells);
            if (cell < 0 || !missing[size_t(cell)])
                continue;
            // The fill is recorded before the cap is checked: with seven candidates for a cell,
            // the first five are shown there, but all seven have the cell counted towards best.
            fills[k].push_back({qsizetype(ci), cell});
            if (qsizetype(perCell[size_t(cell)].size()) < Suggestions::kPerCell)
                perCell[size_t(cell)].push_back(qsizetype(k));
        }
        Suggestions::ForChallenge forChallenge{qsizetype(ci), {}};
        for (const qsizetype cell : p.missing) {
            if (!perCell[size_t(cell)].empty())
                forChallenge.cells.push_back({cell, std::move(perCell[size_t(cell)])});
        }
        s.challenges.push_back(std::move(forChallenge));
    }

    std::vector<qsizetype> order;
    for (size_t k = 0; k < s.candidates.size(); ++k) {
        if (!fills[k].empty())
            order.push_back(qsizetype(k));
    }
    // The candidates stand in the order of distance or code already: a stable sort by cells keeps it on a
    // tie.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        // Strictly greater, so equal counts are a tie: fills of 2, 3 and 3 for candidates 0, 1 and
        // 2 give the order 1, 2, 0.
        return fills[size_t(a)].size() > fills[size_t(b)].size();
    });
    if (qsizetype(order.size()) > Suggestions::kBest)
        order.resize(size_t(Suggestions::kBest));
    for (const qsizetype k : order)
        s.best.push_back({k, fills[size_t(k)]});
    return s;
}

// Each file has its own try, so one that fails does not keep the rest from being read.
SuggestionSources readSuggestionSources(const QStringList &paths, const std::optional<Home> &home)
{
    SuggestionSources sources;
    sources.home = home;
    for (const QString &path : paths) {
        const QString shown = shownFileName(path);
        try {
            Listing listing = readListing(path);
            if (listing.caches.empty()) {
                sources.warnings.append(
                    QStringLiteral("Die Vorschlagsdatei „%1“ enthält keine Caches.").arg(shown));
                continue;
            }
            if (listing.incomplete > 0)
                sources.warnings.append(
                    QStringLiteral("In der Vorschlagsdatei „%1“ fehlen bei %2 Angaben (Code, Name, Typ, "
                                   "Schwierigkeit, Gelände, Versteckdatum oder Position): Sie füllen keine "
                                   "Zelle, für die eine fehlende Angabe nötig ist.")
                        .arg(shown, listing.incomplete == 1
                                        ? QStringLiteral("einem Cache")
                                        : QStringLiteral("%1 Caches").arg(listing.incomplete)));
            sources.listings.push_back(std::move(listing));
        } catch (...) {
            // Both values go into one arg call, so a %2 inside a file name is not taken for a
            // placeholder.
            sources.warnings.append(QStringLiteral("Die Vorschlagsdatei „%1“ lässt sich nicht lesen: %2")
                                        .arg(shown, failureMessage()));
        }
    }
    return sources;
}

RunSuggestions suggestFor(const QString &file, const SuggestionSources &sources, const FindStatistics &stats,
                          const CacheLines &caches)
{
    RunSuggestions run;
    run.challenges = computeChallenges(stats);
    run.warnings = sources.warnings;
    // The canonical path resolves links and relative parts, so the same file is recognised under
    // another spelling. It is empty for a file that does not exist.
    const QString own = file == u"-" ? QString() : QFileInfo(file).canonicalFilePath();
    std::vector<Listing> listings;
    for (const Listing &listing : sources.listings) {
        // Without the empty test, two paths that do not resolve would both be empty and compare
        // equal.
        if (!own.isEmpty() && QFileInfo(listing.path).canonicalFilePath() == own) {
            run.warnings.append(
                QStringLiteral("Die Vorschlagsdatei „%1“ ist der ausgewertete Fund-Export selbst: "
                               "Ihre Caches sind gefunden, vorgeschlagen wird aus ihr nichts.")
                    .arg(shownFileName(listing.path)));
            continue;
        }
        listings.push_back(listing);
    }
    // Only codes that some listing holds can be suggested, so foundAmong is asked about these and
    // not about the whole of the finds.
    QSet<QString> listed;
    for (const Listing &listing : listings) {
        for (const ListedCache &c : listing.caches)
            listed.insert(c.code);
    }
    run.suggestions = suggest(run.challenges, listings, foundAmong(caches, listed), sources.home);
    return run;
}
