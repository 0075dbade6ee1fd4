/*
 * Turns names, dates and texts into HTML fragments of the report page. Escaping rests on one loop
 * over UTF-16 code units, appendEsc(); the name functions put its result into an isolate, by
 * element or by control characters. pageDates() finds ISO dates in text already escaped and
 * rewrites the valid ones through pageDate() and pageMonth(). section() inserts heading and body
 * as they come, so callers escape first.
 */
#include "Markup.h"

#include "Figures.h"

#include <QLatin1String>      // for QLatin1String
#include <QRegularExpression> // for QRegularExpression

void appendEsc(QString &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Stands before the isSurrogate() test, which would replace both halves of a valid pair; a
        // half without its partner falls through to it.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else if (c == u'"') {
            out += QStringLiteral("&quot;");
        } else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) ||
                   c >= 0xFFFE) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += QChar(c);
        }
    }
}

QString esc(const QString &text)
{
    QString out;
    // Each code unit yields at least one, so this is the least room needed; references make the
    // text longer.
    out.reserve(text.size());
    appendEsc(out, text);
    return out;
}

QString nameText(const QString &name)
{
    QString out;
    appendNameText(out, name);
    return out;
}

void appendNameText(QString &out, QStringView name)
{
    out += QStringLiteral("<bdi>");
    appendEsc(out, name);
    out += QStringLiteral("</bdi>");
}

QString isolatedText(const QString &name)
{
    return QChar(0x2068) + esc(name) + QChar(0x2069);
}

QString pageDate(const QDate &date)
{
    return date.isValid() ? QStringLiteral("%1.%2.%3")
                                .arg(date.day(), 2, 10, QLatin1Char('0'))
                                .arg(date.month(), 2, 10, QLatin1Char('0'))
                                .arg(yearKey(date.year()))
                          : QStringLiteral("–");
}

QString pageMonth(int index)
{
    // Months count from 0: 24323 gives remainder 11, December, and quotient 2026.
    return monthName(index % 12) + u' ' + yearKey(index / 12);
}

// A third group makes the match a date, its absence a month. "2024-04-123" matches neither way, as
// the lookahead bars a month before a hyphen, and stays as written.
QString pageDates(const QString &escaped)
{
    // A date that is none (the export's "2024-13-01") stays as written, kept whole all the same.
    static const QRegularExpression dateOrMonth(
        QStringLiteral("\\b(\\d{4})-(\\d{2})(?:-(\\d{2})\\b|\\b(?!-))"));
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &m : dateOrMonth.globalMatch(escaped)) {
        out += QStringView(escaped).mid(from, m.capturedStart() - from);
        const int year = m.captured(1).toInt(), month = m.captured(2).toInt();
        if (m.capturedLength(3) == 0) {
            out += month >= 1 && month <= 12 ? pageMonth(year * 12 + month - 1) : m.captured();
        } else {
            const QDate date(year, month, m.captured(3).toInt());
            out += QStringLiteral("<span class=\"nw\">%1</span>")
                       .arg(date.isValid() ? pageDate(date) : m.captured());
        }
        from = m.capturedEnd();
    }
    return out + escaped.mid(from);
}

QString section(const char *id, const QString &heading, const QString &body)
{
    // One arg() call fills all three places at once, so a "%1" inside heading or body stays text.
    return QStringLiteral("<section id=\"%1\"><h2>%2</h2>%3</section>").arg(QLatin1String(id), heading, body);
}

QString noneNote()
{
    return QStringLiteral("<p class=\"note\">keine</p>");
}

QString noData()
{
    return QStringLiteral("<p class=\"note\">Keine Funde mit gültigem Datum.</p>");
}
