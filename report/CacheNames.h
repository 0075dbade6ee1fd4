#pragma once

#include <QString> // for QString

// Cache types and containers as the export names them (in English) and as geocaching.com's German pages
// call them. Matching ignores case; a name no table knows stays as written.

// "Traditional Cache" → "Traditioneller Cache".
QString cacheTypeInGerman(const QString &exportName);
// "Small" → "Klein".
QString containerInGerman(const QString &exportName);
