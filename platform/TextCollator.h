#pragma once

#include <QCollator> // for QCollator
#include <QLocale>   // for QLocale

#include <optional>

class QByteArray;
class QString;

// The locale the system orders texts by: on Windows the user's locale, elsewhere the locale named for
// LC_COLLATE, which is the first of LC_ALL, LC_COLLATE and LANG that is set and not empty. Only the
// collation category counts: LANG=de_DE.UTF-8 with LC_COLLATE=sv_SE.UTF-8 orders as Swedish does.
QLocale systemCollationLocale();

// The same rule over the three variables' values. The name's codeset and modifier (".UTF-8", "@euro") do not
// change the order; C, POSIX, an unknown name and no name at all give the C locale.
QLocale collationLocaleFromEnvironment(const QByteArray &lcAll, const QByteArray &lcCollate,
                                       const QByteArray &lang);

// The order of the sorted date list: locale-aware and case-insensitive for the user's locale. Dates written
// YYYY-MM-DD come out chronologically, the empty text first, and texts that differ only in letter case
// compare equal. ICU's collation gives that for real locales; the C/POSIX locale gets a case-folding
// comparison of code units instead, because Qt's collator there compares raw code units and keeps case apart.
class TextCollator
{
public:
    explicit TextCollator(const QLocale &locale = systemCollationLocale());

    // Negative, zero or positive, as the first text sorts before, with or after the second.
    int compare(const QString &a, const QString &b) const;

    // For a date of the form YYYY-MM-DD in ASCII digits, a number that two such dates compare by as compare()
    // compares them, where the collation orders them as their code units; -1 for any other text, and for
    // every text where the collation orders dates otherwise.
    qint64 dateKey(const QString &text) const;

private:
    std::optional<QCollator> m_collator;
    // Dates of the form YYYY-MM-DD in ASCII digits compare as their code units do.
    bool m_datesByCodeUnit = true;
};
