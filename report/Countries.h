#pragma once

#include <QString> // for QString

// Countries and their states as the export names them (in English, as geocaching.com writes them), matched to
// ISO 3166 through Debian's iso-codes (report/geo/IsoCountries.inc, made by report/geo/make-countries.py),
// with their German names from the same package. Matching ignores case, accents and repeated blanks.

// The ISO 3166-1 alpha-2 code of a country as the export names it ("Germany" → "DE"); empty when no table
// knows the name.
QString countryCode(const QString &exportName);
// The German name of a country by its alpha-2 code ("DE" → "Deutschland"); empty for an unknown code.
QString germanCountryName(const QString &code);
// The country as the page names it: its German name, or `exportName` as written when no table knows it.
QString countryInGerman(const QString &exportName);

// The ISO 3166-2 code of a state within the country of alpha-2 code `country` ("DE", "Bayern" → "DE-BY");
// empty when the country has no such subdivision.
QString stateCode(const QString &country, const QString &exportName);
// The state as the page names it: its German name, or `exportName` as written when no table knows it.
QString stateInGerman(const QString &exportCountry, const QString &exportName);

// The alpha-2 code of an ISO 3166-1 numeric code (276 → "DE"); empty when there is none.
QString countryOfNumeric(int numeric);
