// Apart from the rest of the test support, which the fuzz target links too: this one checks with GoogleTest.

#include "TestSupport.h"

#include "report/Figures.h"

#include <QJsonArray>    // for QJsonArray
#include <QJsonDocument> // for QJsonDocument
#include <QJsonObject>   // for QJsonObject

#include <gtest/gtest.h>

namespace {

// `value` built again by QJsonObject::insert(), which keeps the keys in QJsonObject's order.
QJsonValue insertedAgain(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(insertedAgain(element));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object;
    const QJsonObject read = value.toObject();
    for (auto it = read.begin(); it != read.end(); ++it)
        object.insert(it.key(), insertedAgain(it.value()));
    return object;
}

} // namespace

QJsonObject statisticsObject(const FindStatistics &stats)
{
    const QByteArray bytes = statisticsJsonBytes(stats);
    QJsonParseError error;
    const QJsonObject object = insertedAgain(QJsonDocument::fromJson(bytes, &error).object()).toObject();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(QJsonDocument(object).toJson(QJsonDocument::Compact), bytes);
    return object;
}
