#pragma once

#include <QDate>       // for QDate
#include <QString>     // for QString
#include <QStringView> // for QStringView

#include <cstddef>

// What every section of the report page writes alike.

// Markup characters as references; characters that XML does not allow (C0 controls other than TAB, LF and
// CR, lone surrogates, U+FFFE and U+FFFF) as U+FFFD, so that a name from any file keeps the page well-formed.
// Every text from the file goes through here.
QString esc(const QString &text);
// The same written at the end of `out`: a name of hundreds of MB (a query name) is not copied once more.
void appendEsc(QString &out, QStringView text);

// A name from the file as the page shows it: escaped and isolated in a <bdi>, so that a bidi override in it
// (U+202E) ends with the name and does not turn the page's own text around it.
QString nameText(const QString &name);
void appendNameText(QString &out, QStringView name);
// The same for where no element may stand (an attribute, a title, an SVG text): escaped between U+2068 FIRST
// STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE.
QString isolatedText(const QString &name);

// Dates as the page writes them, in German form: "17.12.2026", "Dezember 2026" for a month index
// (year * 12 + month - 1); a dash for no date. The panes, the text report and the JSON keep their ISO dates.
QString pageDate(const QDate &date);
QString pageMonth(int index);

// An escaped text with its ISO dates ("2024-04-02") and months ("2024-04") in German form, each date kept
// whole where a line breaks. For the figures' texts, which hold no names.
QString pageDates(const QString &escaped);

// A section of the page: its id, its heading and its body, both markup already.
QString section(const char *id, const QString &heading, const QString &body);

// The bars, tables and notes of texts name this many, those with the most finds, then how many more there
// are: a file may give every cache a text of its own, and a page of a million bars is no overview.
inline constexpr size_t kMostShown = 25;

// What a list or table without a single entry says in its place: "keine".
QString noneNote();

// The note of a date section when no find has a valid date.
QString noData();
