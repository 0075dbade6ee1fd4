#include "TestSupport.h"

#include "platform/TStringList.h"

#include <QDir>           // for QDir
#include <QFile>          // for QFile
#include <QTemporaryFile> // for QTemporaryFile

TempFile::TempFile(const QByteArray &content)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("fundtage-test-XXXXXX.gpx")));
    file.setAutoRemove(false);
    if (file.open()) {
        file.write(content);
        m_path = file.fileName();
    }
}

TempFile::~TempFile()
{
    QFile::remove(m_path);
}

QStringList entriesOf(const TStringList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.Count(); ++i)
        out.append(list.Strings(i));
    return out;
}
