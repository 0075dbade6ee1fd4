#pragma once

#include <QByteArray>     // for QByteArray
#include <QByteArrayView> // for QByteArrayView
#include <QJsonValue>     // for QJsonValue
#include <QStringList>    // for QStringList
#include <QStringView>    // for QStringView

// Compact JSON written straight into bytes, byte for byte as QJsonDocument::toJson(QJsonDocument::Compact)
// writes the same values: a report of a line per find is written without a document of its values first.
// A comma goes before every key and element but the first of its object or array, known from the byte before.
class JsonBytes
{
public:
    void openObject();
    void closeObject() { m_out += '}'; }
    void openArray();
    void closeArray() { m_out += ']'; }

    // The keys of an object go in the order QJsonObject keeps them, ascending by code unit; the caller's
    // order is written as it comes. `name` is printable ASCII without a quote or a backslash.
    void key(const char *name);
    void key(QStringView name);

    void text(QStringView text);
    void number(qint64 n);
    void decimal(double value);
    void null();
    // A value already written as compact JSON.
    void raw(QByteArrayView json);

    QByteArray &bytes() { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    void separate();
    // `size` more bytes at the end, to be written.
    char *room(qsizetype size);

    QByteArray m_out;
};

// A value as QJsonDocument writes it, compact: for what the writer above does not write itself.
QByteArray jsonOf(const QJsonValue &value);

// A text as QJsonDocument writes it, quotes included; an array of texts.
void appendJsonText(QByteArray &out, QStringView text);
void appendJsonTexts(QByteArray &out, const QStringList &texts);
