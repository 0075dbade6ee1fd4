#pragma once

#include <QByteArray> // for QByteArray
#include <QString>    // for QString

#include <vector>

struct ChallengeProgress;
struct ListedCache;
struct Suggestions;

// The suggestions as the CLI's JSON carries them: `suggestions`, {challenge id: {cell: [cache, ...]}}, each
// cache {"code", "name", "type", "difficulty", "terrain", "hidden", "lat", "lon"} and "distanceKm" with a
// home; `best`, [cache with "fills": [{"cell", "challenge"}, ...], ...].
QByteArray suggestionsJson(const std::vector<ChallengeProgress> &challenges, const Suggestions &suggestions);
QByteArray bestJson(const std::vector<ChallengeProgress> &challenges, const Suggestions &suggestions);

// "GC1A2B3 Am Mühlbach (Traditioneller Cache, D1.5/T2, 3,2 km)", as the page names a candidate: its type
// in German.
QString candidateText(const Suggestions &suggestions, qsizetype candidate);

// "3,2 km", the distance with one decimal as German writes it.
QString kilometresText(double km);
