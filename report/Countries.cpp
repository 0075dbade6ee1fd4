/*
 * Turns the export's names of countries and states into ISO codes and German names. All lookups go
 * through one set of hash tables, built on first use from the included arrays and only read after
 * that, whose values are row indices in those arrays. Names are compared by a normalised key, made
 * the same way for filling and for asking, while codes are compared as they stand. A miss gives an
 * empty string, or the export's own name where the result is meant for display.
 */
#include "Countries.h"

#include <QHash> // for QHash

#include <string_view>

namespace {

// Declared ahead of the included tables, whose rows must keep to this order of fields.
struct IsoCountry
{
    const char *alpha2;
    int numeric;
    const char *german;
    const char *names; // joined by '|'
};

struct IsoSubdivision
{
    const char *code;
    const char *name;
    const char *german; // empty when it is the name
};

#include "geo/IsoCountries.inc"

// The names the export writes that iso-codes spells otherwise (geocaching.com's older or everyday names),
// with the code each stands for.
constexpr std::pair<const char *, const char *> kExportSpellings[] = {
    {"Burma", "MM"},
    {"Cape Verde", "CV"},
    {"Democratic Republic of the Congo", "CD"},
    {"East Timor", "TL"},
    {"Ivory Coast", "CI"},
    {"Korea, North", "KP"},
    {"Korea, South", "KR"},
    {"Macau", "MO"},
    {"Macedonia", "MK"},
    {"Pitcairn Islands", "PN"},
    {"Republic of the Congo", "CG"},
    {"Russia", "RU"},
    {"Swaziland", "SZ"},
    {"Turkey", "TR"},
    {"US Virgin Islands", "VI"},
    {"Vatican City", "VA"},
};

// A name as it is compared: lower case, its accents dropped, its blanks single.
QString key(const QString &name)
{
    // Decomposition splits "ç" into "c" and a combining mark, which the loop drops, so "Curaçao"
    // becomes "curacao". Letters without a decomposition, such as "ø", stay.
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    bool blank = false;
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        if (c.isSpace()) {
            // A blank is only remembered here and written before the next character, so leading
            // and trailing ones vanish and a run becomes one.
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c.toLower();
    }
    return out;
}

struct Tables
{
    QHash<QString, int> byName;  // key of a name → index in kIsoCountries
    QHash<QString, int> byCode;  // alpha-2 → index in kIsoCountries
    QHash<QString, int> byState; // alpha-2 + '|' + key of a subdivision's name → index in kIsoSubdivisions
    QHash<int, int> byNumeric;   // numeric → index in kIsoCountries

    // The order matters: the export's spellings are resolved through byCode, and as insert()
    // replaces an equal key, they win over a name from the table.
    Tables()
    {
        for (int i = 0; i < int(std::size(kIsoCountries)); ++i) {
            const IsoCountry &c = kIsoCountries[i];
            byCode.insert(QString::fromLatin1(c.alpha2), i);
            byNumeric.insert(c.numeric, i);
            for (const QString &name : QString::fromUtf8(c.names).split(u'|'))
                byName.insert(key(name), i);
        }
        // Each code listed must be in kIsoCountries: value() gives 0 for an unknown one, which is
        // the first row's index.
        for (const auto &[name, code] : kExportSpellings)
            byName.insert(key(QString::fromUtf8(name)), byCode.value(QString::fromLatin1(code)));
        for (int i = 0; i < int(std::size(kIsoSubdivisions)); ++i) {
            const IsoSubdivision &s = kIsoSubdivisions[i];
            const std::string_view code(s.code);
            // The subdivision's code starts with its country's, so "DE-BY" named "Bayern" is filed
            // as "DE|bayern". Equal names in different countries stay apart.
            byState.insert(QString::fromLatin1(code.data(), 2) + u'|' + key(QString::fromUtf8(s.name)), i);
        }
    }
};

const Tables &tables()
{
    // The language runs this initialisation once, even when several threads make the first call.
    static const Tables t;
    return t;
}

} // namespace

QString countryCode(const QString &exportName)
{
    // Index 0 is a real row, so a miss has to be -1.
    const int i = tables().byName.value(key(exportName), -1);
    return i < 0 ? QString() : QString::fromLatin1(kIsoCountries[i].alpha2);
}

QString germanCountryName(const QString &code)
{
    const int i = tables().byCode.value(code, -1);
    return i < 0 ? QString() : QString::fromUtf8(kIsoCountries[i].german);
}

QString countryInGerman(const QString &exportName)
{
    // An unknown name gives an empty code, which finds no German name either, so both misses end
    // in the fallback.
    const QString german = germanCountryName(countryCode(exportName));
    return german.isEmpty() ? exportName : german;
}

QString stateCode(const QString &country, const QString &exportName)
{
    const int i = tables().byState.value(country + u'|' + key(exportName), -1);
    return i < 0 ? QString() : QString::fromLatin1(kIsoSubdivisions[i].code);
}

QString stateInGerman(const QString &exportCountry, const QString &exportName)
{
    // For an unknown country the key starts with '|', as no entry does, so the state stays as
    // written.
    const int i = tables().byState.value(countryCode(exportCountry) + u'|' + key(exportName), -1);
    if (i < 0)
        return exportName;
    const IsoSubdivision &s = kIsoSubdivisions[i];
    // Tests for an empty string, so `german` must never be null in the table.
    return QString::fromUtf8(*s.german ? s.german : s.name);
}

QString countryOfNumeric(int numeric)
{
    const int i = tables().byNumeric.value(numeric, -1);
    return i < 0 ? QString() : QString::fromLatin1(kIsoCountries[i].alpha2);
}
