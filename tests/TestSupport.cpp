#include "TestSupport.h"

#include <QFile>          // for QFile
#include <QTemporaryFile> // for QTemporaryFile

TempFile::TempFile(const QByteArray &content)
{
    QTemporaryFile file(QStringLiteral("fundtage-test-XXXXXX.gpx"));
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
