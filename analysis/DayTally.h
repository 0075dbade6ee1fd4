#pragma once

struct SharedState;

// Groups the sorted DateList into one line per day (date, TAB, number of finds) in LineList, with the
// numbers alone in DayCountList. Neighbouring entries belong to one day when they are identical, letter
// case included: the collation that ordered the list plays no part here. Takes the found caches out of
// fileLines into `caches` first and empties fileLines, whose place LineList takes again.
void tallyPerDay(SharedState &state);
