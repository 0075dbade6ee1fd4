#include "hfunctions.h"

#include <QStringView> // for QStringView

#include <array>

QString TrimSpaces(QString text)
{
    qsizetype first = 0;
    while (first < text.size() && text[first] == u' ')
        ++first;
    qsizetype last = text.size();
    while (last > first && text[last - 1] == u' ')
        --last;
    // In place: a third line of 300 MB is not copied to trim it.
    text.truncate(last);
    text.remove(0, first);
    return text;
}

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The code point a numeric reference names, or 0 when it names none (no digits, not a number, beyond
// U+10FFFF, a surrogate, or U+0000, which XML does not allow).
char32_t numericReference(QStringView digits)
{
    int base = 10;
    if (digits.startsWith(u'x')) {
        base = 16;
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return 0;
    char32_t value = 0;
    for (const QChar c : digits) {
        const int d = digitValue(c, base);
        if (d < 0)
            return 0;
        value = value * char32_t(base) + char32_t(d);
        if (value > 0x10FFFF)
            return 0;
    }
    if (value >= 0xD800 && value <= 0xDFFF)
        return 0;
    return value;
}

} // namespace

QString decodeCharacterReferences(QString text)
{
    qsizetype i = text.indexOf(u'&');
    if (i < 0)
        return text;

    struct Named
    {
        QStringView name;
        QChar character;
    };
    static constexpr std::array<Named, 5> named{{
        {u"amp", u'&'},
        {u"lt", u'<'},
        {u"gt", u'>'},
        {u"quot", u'"'},
        {u"apos", u'\''},
    }};

    // In place, from the first "&" on: no reference is shorter than what it stands for, so what is written
    // never overtakes what is still to be read, and a query name of 300 MB is not held twice. A text shared
    // with the caller is copied once, as before.
    QChar *const d = text.data();
    const QStringView all(d, text.size());
    qsizetype to = i;
    // The next semicolon is looked for once and kept until passed: searching anew at every "&" would take
    // quadratic time on a long line of them.
    qsizetype nextSemicolon = all.indexOf(u';', i);
    while (i < all.size()) {
        if (nextSemicolon >= 0 && nextSemicolon <= i)
            nextSemicolon = all.indexOf(u';', i + 1);
        const qsizetype semicolon = all.at(i) == u'&' ? nextSemicolon : -1;
        if (semicolon > i + 1) {
            const QStringView body = all.sliced(i + 1, semicolon - i - 1);
            bool done = false;
            if (body.startsWith(u'#')) {
                if (const char32_t cp = numericReference(body.sliced(1))) {
                    if (QChar::requiresSurrogates(cp)) {
                        d[to++] = QChar(QChar::highSurrogate(cp));
                        d[to++] = QChar(QChar::lowSurrogate(cp));
                    } else {
                        d[to++] = QChar(char16_t(cp));
                    }
                    done = true;
                }
            } else {
                for (const Named &n : named) {
                    if (body == n.name) {
                        d[to++] = n.character;
                        done = true;
                        break;
                    }
                }
            }
            if (done) {
                i = semicolon + 1;
                continue;
            }
        }
        d[to++] = all.at(i);
        ++i;
    }
    text.truncate(to);
    return text;
}
