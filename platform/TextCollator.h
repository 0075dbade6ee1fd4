#pragma once

#include <QCollator> // for QCollator
#include <QLocale>   // for QLocale

#include <optional>

class QString;

// The order of the sorted date list: locale-aware and case-insensitive for the user's locale. Dates written
// YYYY-MM-DD come out chronologically, the empty text first, and texts that differ only in letter case
// compare equal. ICU's collation gives that for real locales; the C/POSIX locale gets a case-folding
// comparison of code units instead, because Qt's collator there compares raw code units and keeps case apart.
class TextCollator
{
public:
    explicit TextCollator(const QLocale &locale = QLocale());

    // Negative, zero or positive, as the first text sorts before, with or after the second.
    int compare(const QString &a, const QString &b) const;

private:
    std::optional<QCollator> m_collator;
};
