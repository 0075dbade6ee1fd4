#pragma once
// Forwards to the view's own header for the files that still include it from here.
#include "analysis/ReportView.h"
