#pragma once

#include <QString> // for QString

// Decimal text of a count: digits only, no sign, no leading zeros, no separators, whatever the locale.
QString IntToStr(qint64 value);

// A text holding a whole number in the 32-bit range, or the run's conversion error naming the text.
qint32 StrToInt(const QString &text);
