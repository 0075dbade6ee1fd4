#pragma once

#include <QByteArray>        // for QByteArray
#include <QByteArrayView>    // for QByteArrayView
#include <QJsonValue>        // for QJsonValue
#include <QLatin1StringView> // for QLatin1StringView
#include <QStringList>       // for QStringList
#include <QStringView>       // for QStringView

#include "ReportPieces.h"

#include <algorithm>
#include <functional>
#include <vector>

// The one order of an object's keys: the order QJsonObject keeps them in, which is QString's, ascending by
// UTF-16 code unit (checked against QJsonObject with keys of surrogate pairs, private-use and Latin-1
// letters of differing lengths). Latin-1 keys, as every key fixed in the code is, ascend by their bytes
// in the same order.
inline bool jsonKeyBefore(QStringView a, QStringView b)
{
    return a < b;
}
inline bool jsonKeyBefore(QLatin1StringView a, QLatin1StringView b)
{
    return a < b;
}

// The elements of `entries` in the order of their keys, `keyOf(element)`: where the keys are data (texts of
// the export, month keys of years beyond four digits). Pointers, so that a list of a text per cache is not
// copied.
template <typename Entries, typename KeyOf> auto inKeyOrder(const Entries &entries, KeyOf keyOf)
{
    std::vector<const typename Entries::value_type *> sorted;
    sorted.reserve(entries.size());
    for (const auto &e : entries)
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(),
              [&keyOf](const auto *a, const auto *b) { return jsonKeyBefore(keyOf(*a), keyOf(*b)); });
    return sorted;
}

// Compact JSON written straight into bytes, byte for byte as QJsonDocument::toJson(QJsonDocument::Compact)
// writes the same values: a report of a line per find is written without a document of its values first.
// The one writer of the CLI's JSON; its texts all go through the one escaping below. A comma goes before
// every key and element but the first of its object or array, known from the byte before.
class JsonBytes
{
public:
    JsonBytes() = default;
    // Bytes handed to `sink` whenever a piece of them (ReportPieces::kPiece) is written, and the rest by
    // finish(): a value of a million entries is held a piece at a time, never whole. bytes() holds what is
    // not handed on yet.
    explicit JsonBytes(PieceSink &sink);

    void openObject();
    void closeObject()
    {
        m_out += '}';
        written();
    }
    void openArray();
    void closeArray()
    {
        m_out += ']';
        written();
    }

    // The caller writes the keys of an object in the order jsonKeyBefore() gives: by hand where they are
    // fixed, through inKeyOrder() where they are data; they are written as they come. `name` is printable
    // ASCII without a quote or a backslash.
    void key(const char *name);
    void key(QStringView name);

    void text(QStringView text);
    // A text whose characters are written from `text` itself when `report` is written, not copied here: the
    // query name, which may be hundreds of MB. The bytes written so far go to `report` before it.
    void textInto(ReportPieces &report, const QString &text);
    // A text, or null for a null text: a field the export did not have.
    void textOrNull(QStringView text);
    // An array of texts, measured first and written in one piece: the panes hold a line per find.
    void texts(const QStringList &texts);
    void number(qint64 n);
    void decimal(double value);
    void null();
    // A value already written as compact JSON.
    void raw(QByteArrayView json);
    // A value that `write` writes only when `report` is written, each time, a piece at a time (the
    // statistics of a million names); what it reads must live as long as `report`. The bytes written so
    // far go to `report` before it.
    void generatedInto(ReportPieces &report, std::function<void(JsonBytes &json)> write);
    // Hands the bytes not handed on yet to the sink given.
    void finish();

    QByteArray &bytes() { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    void separate();
    // Hands the bytes on to the sink, if there is one, once they hold a piece.
    void written()
    {
        if (m_sink && m_out.size() >= ReportPieces::kPiece)
            handOn();
    }
    void handOn();
    // `size` more bytes at the end, to be written.
    char *room(qsizetype size);

    QByteArray m_out;
    PieceSink *m_sink = nullptr;
    // The last byte handed on, for separate() when `m_out` is empty: none at the start.
    char m_before = '\0';
};

// A value as QJsonDocument writes it, compact: for the suggestions, which are built as QJsonObjects still.
QByteArray jsonOf(const QJsonValue &value);
