#pragma once

#include <QByteArray>     // for QByteArray
#include <QByteArrayView> // for QByteArrayView
#include <QHash>          // for QHash

#include <vector>

// Texts of the pass kept once each, by number. In an export the same texts follow each other (every log's
// finder line is the same, caches near each other share their country): the last one is compared first, and
// only a new one is copied.
struct DistinctBytes
{
    std::vector<QByteArray> bytes;
    QHash<QByteArray, qint32> index;
    qint32 last = -1;

    qint32 intern(QByteArrayView text)
    {
        if (last >= 0 && QByteArrayView(bytes[size_t(last)]) == text)
            return last;
        const auto known = index.constFind(QByteArray::fromRawData(text.data(), text.size()));
        if (known != index.cend())
            return last = *known;
        last = qint32(bytes.size());
        bytes.push_back(text.toByteArray());
        index.insert(bytes.back(), last);
        return last;
    }
};
