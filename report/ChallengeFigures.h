#pragma once

#include "Figures.h"

#include <QString> // for QString

struct ChallengeProgress;

// A challenge's missing cells are named this many in the text block and on the page before the rest are
// counted, so that 300 missing months stay readable; the JSON names all.
inline constexpr qsizetype kMissingNamed = 24;

// The challenges as one figure: in the JSON an array of {"caption", "done", "id", "missing", "of",
// "rounds"}, every missing cell named; in the text block a row each.
FigureValue challengesFigure(const FindStatistics &stats);

// "2 Runden, 3. Runde: 57 von 81", as the text block and the page give a challenge's state.
QString roundsText(const ChallengeProgress &progress);
