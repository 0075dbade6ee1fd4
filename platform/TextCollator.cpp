#include "TextCollator.h"

#include <QByteArray> // for QByteArray
#include <QString>    // for QString
#include <QtGlobal>   // for qgetenv

QLocale systemCollationLocale()
{
#ifdef Q_OS_WIN
    return QLocale::system();
#else
    return collationLocaleFromEnvironment(qgetenv("LC_ALL"), qgetenv("LC_COLLATE"), qgetenv("LANG"));
#endif
}

QLocale collationLocaleFromEnvironment(const QByteArray &lcAll, const QByteArray &lcCollate,
                                       const QByteArray &lang)
{
    // An empty variable counts as unset, as setlocale() treats it. QLocale reads the POSIX form of the name
    // itself (codeset and modifier do not change the order) and makes C of "C", "POSIX" and what it does not
    // know.
    const QByteArray &name = !lcAll.isEmpty() ? lcAll : !lcCollate.isEmpty() ? lcCollate : lang;
    return QLocale(QString::fromLatin1(name));
}

namespace {

constexpr qsizetype kDateSize = 10;

// The digits of a date YYYY-MM-DD in ASCII digits as one number, YYYYMMDD, which orders two of them as their
// code units do; -1 for any other text.
qint64 dateDigits(const QString &text)
{
    if (text.size() != kDateSize)
        return -1;
    const QChar *c = text.constData();
    qint64 digits = 0;
    for (qsizetype i = 0; i < kDateSize; ++i) {
        const char16_t u = c[i].unicode();
        if (i == 4 || i == 7) {
            if (u != u'-')
                return -1;
            continue;
        }
        if (u < u'0' || u > u'9')
            return -1;
        digits = digits * 10 + (u - u'0');
    }
    return digits;
}

// Whether `collator` orders dates of that shape as their code units do. ICU gives each digit one primary
// weight, ascending from 0 to 9, and compares the weights place by place; this confirms it for the collator
// at hand instead of assuming it of every locale's tailoring: each place's digits in turn, and each place
// ahead of the places after it.
bool collatesDatesByCodeUnit(const QCollator &collator)
{
    const QString zero = QStringLiteral("0000-00-00");
    for (const qsizetype place : {0, 1, 2, 3, 5, 6, 8, 9}) {
        for (char16_t digit = u'0'; digit < u'9'; ++digit) {
            QString lower = zero, higher = zero;
            lower[place] = QChar(digit);
            higher[place] = QChar(char16_t(digit + 1));
            if (collator.compare(lower, higher) >= 0 || collator.compare(higher, lower) <= 0)
                return false;
        }
        QString lower = zero, higher = zero;
        higher[place] = u'1';
        for (qsizetype after = place + 1; after < kDateSize; ++after) {
            if (after != 4 && after != 7)
                lower[after] = u'9';
        }
        if (collator.compare(lower, higher) >= 0)
            return false;
    }
    return true;
}

} // namespace

TextCollator::TextCollator(const QLocale &locale)
{
    if (locale.language() != QLocale::C) {
        m_collator.emplace(locale);
        m_collator->setCaseSensitivity(Qt::CaseInsensitive);
        m_collator->setNumericMode(false);
        m_collator->setIgnorePunctuation(false);
        m_datesByCodeUnit = collatesDatesByCodeUnit(*m_collator);
    }
}

int TextCollator::compare(const QString &a, const QString &b) const
{
    // An export's dates are compared by their keys, the list of them being mostly nothing else.
    if (const qint64 x = dateKey(a), y = dateKey(b); x >= 0 && y >= 0)
        return x < y ? -1 : x > y ? 1 : 0;
    if (m_collator)
        return m_collator->compare(a, b);
    return QString::compare(a, b, Qt::CaseInsensitive);
}

qint64 TextCollator::dateKey(const QString &text) const
{
    // The case-folding comparison does for such dates what a comparison of code units does, digits and
    // hyphens having no other case; for ICU's collation the constructor has checked it.
    return m_datesByCodeUnit ? dateDigits(text) : -1;
}
