#include "TextCollator.h"

#include <QString> // for QString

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
