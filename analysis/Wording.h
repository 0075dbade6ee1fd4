#pragma once

#include <QString>     // for QString
#include <QStringList> // for QStringList

// German wording shared by the warnings, the text block and the report page.

// "5.629.988": a point between groups of three digits from four digits on.
QString numberText(qint64 n);

// A list of many items names this many and counts the rest, so that two hundred tied days stay one short
// line.
inline constexpr qsizetype kItemsNamed = 5;
// "a, b, c, d, e und 3 weitere": the items `named` (the first of `count`, at most kItemsNamed of them when
// the caller follows the rule) joined, then the rest counted.
QString namedList(const QStringList &named, qsizetype count);
