#pragma once

#include <QString> // for QString

// What every section of the report page writes alike.

// Markup characters as references; characters that XML does not allow (C0 controls other than TAB, LF and
// CR, lone surrogates, U+FFFE and U+FFFF) as U+FFFD, so that a name from any file keeps the page well-formed.
// Every text from the file goes through here.
QString esc(const QString &text);

// An escaped text with its dates kept whole where a line breaks: a browser would break "2024-04-02" at its
// hyphens.
QString noBreakDates(const QString &escaped);

// A section of the page: its id, its heading and its body, both markup already.
QString section(const char *id, const QString &heading, const QString &body);

// The note of a date section when no find has a valid date.
QString noData();
