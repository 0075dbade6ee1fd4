#pragma once

#include <QtGlobal> // for qint32

class RunView;
struct SharedState;

// Days with more finds than this appear in no row of the distribution.
inline constexpr qint32 kMaxFindsPerDay = 1999;

// The finds-per-day distribution: for every number of finds per day from 1 to 1999 the number of days with
// that many, in CountTable; each row with at least one day goes to the right pane as "finds TAB days", and
// lblTage shows how many lines the pane then holds.
void buildDistribution(SharedState &state, RunView &view);
