#include "Wording.h"

#include <charconv>

QString numberText(qint64 n)
{
    // The decimal digits with a point inserted before every third from the end but the first character.
    char digits[32];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    const auto size = qsizetype(end - digits);
    char grouped[48];
    qsizetype at = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (i > 0 && (size - i) % 3 == 0)
            grouped[at++] = '.';
        grouped[at++] = digits[i];
    }
    return QString::fromLatin1(grouped, at);
}

QString namedList(const QStringList &named, qsizetype count)
{
    QString text = named.join(QStringLiteral(", "));
    if (count > named.size())
        text += QStringLiteral(" und %1 weitere").arg(numberText(count - named.size()));
    return text;
}
