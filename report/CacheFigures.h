#pragma once

#include "Figures.h"

#include <vector>

// The cache figures as entries of the statistics: appended after the date figures, and the milestones given
// the code and name of their find's cache; the lists of texts in the `forms` asked for. Does nothing when the
// run has no cache figures.
void appendCacheFigures(std::vector<Figure> &figures, const FindStatistics &stats, FigureForms forms);
