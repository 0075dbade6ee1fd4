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

TextCollator::TextCollator(const QLocale &locale)
{
    if (locale.language() != QLocale::C) {
        m_collator.emplace(locale);
        m_collator->setCaseSensitivity(Qt::CaseInsensitive);
        m_collator->setNumericMode(false);
        m_collator->setIgnorePunctuation(false);
    }
}

int TextCollator::compare(const QString &a, const QString &b) const
{
    if (m_collator)
        return m_collator->compare(a, b);
    return QString::compare(a, b, Qt::CaseInsensitive);
}
