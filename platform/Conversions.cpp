/*
 * Both directions use QString's locale-independent conversions; text that toInt() refuses throws
 * RunError::conversion.
 */
#include "Conversions.h"

#include "RunError.h"

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

qint32 StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw RunError::conversion(text);
    return value;
}
