#pragma once

#include <QByteArray>  // for QByteArray
#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <ostream>
#include <string>
#include <vector>

class ReportPieces;

class QJsonObject;
class TStringList;
struct FindStatistics;

// Readable failures: GoogleTest prints Qt's texts through these.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << '}';
}

// Every entry of the list, in order.
QStringList entriesOf(const TStringList &list);

// A text over three pieces of a report as it is written (ReportPieces::kPiece code units each): `filler`
// repeated, with `atSeam` where the first piece ends, so that a piece that parted a pair of surrogates or
// escaped each piece otherwise than the whole shows.
QString acrossReportPieces(const QString &filler, const QString &atSeam);

// A report as it is written to a writer that takes every piece: the bytes, whether write() said all were
// taken, and the largest piece handed on, which a report made while it is written keeps bounded.
struct WrittenReport
{
    QByteArray bytes;
    bool all = false;
    qsizetype largestPiece = 0;
};
WrittenReport writtenInPieces(const ReportPieces &report);

// A file's lines by the loading rules, from the whole decoded text with plain string operations: the
// reference that the loader's one pass is held against.
QStringList referenceLines(const QByteArray &bytes);

// The statistics' JSON as the CLI writes it, read into Qt's values, each object built by
// QJsonObject::insert(); a test failure where the bytes are not those QJsonDocument writes for them (a key
// out of QJsonObject's order, a text escaped otherwise). The parser's own order is no reference: it sorts
// keys written as UTF-8 by their bytes, and so puts a private-use letter before a surrogate pair.
// In StatisticsJson.cpp, for the GoogleTest tests alone.
QJsonObject statisticsObject(const FindStatistics &stats);

// Prints a case of a table by its `name`, so that test lists show stable names instead of the case's bytes.
// Placed beside the case's type, where GoogleTest looks for it.
#define FUNDTAGE_PRINT_CASE_BY_NAME(Case)                                                                    \
    [[maybe_unused]] inline void PrintTo(const Case &c, std::ostream *os)                                    \
    {                                                                                                        \
        *os << c.name;                                                                                       \
    }

// Names a parameterised case after its `name` member, so that a failure says which row of the table failed.
struct CaseName
{
    template <typename Info> std::string operator()(const Info &info) const { return info.param.name; }
};

struct ZipEntry
{
    QString name;
    QByteArray content;
    QString linkTarget = {}; // not empty: a symbolic link to it, without content
};
// A ZIP archive of the entries, deflated; `options` as libarchive's ZIP writer takes them, such as
// "zip:encryption=zipcrypt" (with the passphrase "geheim").
QByteArray zipArchive(const std::vector<ZipEntry> &entries, const char *options = nullptr);

// A file for the test's own use, removed with the object.
class TempFile
{
public:
    explicit TempFile(const QByteArray &content);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};
