#include "Markup.h"

#include <QLatin1String>      // for QLatin1String
#include <QRegularExpression> // for QRegularExpression

QString esc(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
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
    return out;
}

QString noBreakDates(const QString &escaped)
{
    static const QRegularExpression date(QStringLiteral("(\\d{4}-\\d{2}-\\d{2})"));
    return QString(escaped).replace(date, QStringLiteral("<span class=\"nw\">\\1</span>"));
}

QString section(const char *id, const QString &heading, const QString &body)
{
    return QStringLiteral("<section id=\"%1\"><h2>%2</h2>%3</section>").arg(QLatin1String(id), heading, body);
}

QString noData()
{
    return QStringLiteral("<p class=\"note\">Keine Funde mit gültigem Datum.</p>");
}
