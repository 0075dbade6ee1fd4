#include "Scan.h"

#include "Global_Unit.h"
#include "RunView.h"
#include "text/hfunctions.h"

#include <QSet>           // for QSet
#include <QString>        // for QString
#include <QStringMatcher> // for QStringMatcher

#include <array>
#include <tuple>
#include <vector>

namespace {

constexpr QLatin1StringView kDateTag("<groundspeak:date>");

// The texts looked for in every log, each with its search table made once rather than at every search.
struct LogMatchers
{
    QStringMatcher date{QString(kDateTag)};
    std::array<QStringMatcher, 3> countedTypes{
        QStringMatcher(QStringLiteral("<groundspeak:type>Found it</groundspeak:type>")),
        QStringMatcher(QStringLiteral("<groundspeak:type>Attended</groundspeak:type>")),
        QStringMatcher(QStringLiteral("<groundspeak:type>Webcam Photo Taken</groundspeak:type>")),
    };
};

const LogMatchers &logMatchers()
{
    static const LogMatchers matchers;
    return matchers;
}

// The cutting rules count positions from 1, 0 meaning "not found"; these helpers keep that reading.
template <typename Needle> qsizetype Pos(const QString &text, Needle needle)
{
    return text.indexOf(needle) + 1;
}

QString RemoveFirst(const QString &text, qsizetype n)
{
    return n <= 0 ? text : text.mid(n);
}

QString FirstChars(const QString &text, qsizetype n)
{
    return n <= 0 ? QString() : text.first(std::min(n, text.size()));
}

bool IsCountedType(const QString &typeLine)
{
    for (const QStringMatcher &type : logMatchers().countedTypes) {
        if (type.indexIn(typeLine) >= 0)
            return true;
    }
    return false;
}

} // namespace

void loadFindFile(SharedState &state, const QString &path)
{
    TextFile file = TextFile::load(path);
    state.LineList->Clear();
    state.fileLines = std::move(file);
    state.LineCount = qint32(state.fileLines.lineCount());
    noteLoad(state.facts, state.fileLines);
}

QString queryName(const SharedState &state)
{
    QString name = TrimSpaces(state.fileLines.line(2));
    // Six characters go whatever they are: on an exported line they are the tag itself.
    if (name.contains(QLatin1StringView("<name>")))
        name = RemoveFirst(name, 6);
    const qsizetype end = Pos(name, QLatin1StringView("</name>"));
    if (end > 0)
        name = FirstChars(name, end - 1);
    return decodeCharacterReferences(name);
}

void findFinder(SharedState &state)
{
    const qsizetype line = state.fileLines.finderLine();
    if (line >= 0)
        std::tie(state.FinderId, state.FinderName) = finderOf(state.fileLines.line(line));
}

std::pair<QString, QString> finderOf(QString line)
{
    line = RemoveFirst(line, Pos(line, u'"'));
    const qsizetype q = Pos(line, u'"');
    QString id = decodeCharacterReferences(FirstChars(line, q - 1));
    // The id, its closing quote and the character after it, which closes the start tag.
    line = RemoveFirst(line, q + 1);
    return {id, decodeCharacterReferences(FirstChars(line, Pos(line, u'<') - 1))};
}

QString finderLabelText(const SharedState &state)
{
    return state.FinderId + QStringLiteral(" - ") + state.FinderName;
}

qint32 scanFindLogs(SharedState &state, RunView &view)
{
    const TextFile &lines = state.fileLines;
    TStringList &dates = *state.DateList;
    qint32 findCount = 0;
    // A finder's dates repeat, a few thousand days over hundreds of thousands of finds: the list's entries
    // share the text of each date, which keeps its memory to one reference per find.
    QSet<QString> known;
    dates.SetDuplicates(TStringList::Duplicates::Accept);
    dates.SetSorted(true);

    // For the warnings: the counted logs by their finder line.
    std::vector<qsizetype> findsByFinderLine(size_t(lines.logFinderCount()));
    const std::vector<qsizetype> &starts = lines.logStarts();
    // A log's own lines are tested for a log start too, so log starts may follow each other closely.
    for (qsizetype k = 0; k < qsizetype(starts.size()); ++k) {
        const qsizetype i = starts[size_t(k)];
        if (!IsCountedType(lines.line(i + 2)))
            continue;
        const QString dateLine = lines.line(i + 1);
        const qsizetype p = logMatchers().date.indexIn(dateLine) + 1;
        if (p == 0)
            continue;
        const QStringView rest = QStringView(dateLine).sliced(p + qsizetype(kDateTag.size()) - 1);
        // The date ends where the time of day begins; looked up in place, made a text of its own only when
        // it is new.
        const qsizetype end = rest.indexOf(u'T');
        QString date;
        if (end > 0) {
            const QStringView text = rest.first(end);
            const auto same = known.constFind(QString::fromRawData(text.data(), text.size()));
            date = same != known.cend() ? *same : *known.insert(text.toString());
        }
        ++findCount;
        dates.Add(date);
        if (const qint32 finder = lines.logFinder(k); finder >= 0)
            ++findsByFinderLine[size_t(finder)];
        view.processMessages(RunView::MessagePoint::AfterDate);
    }
    noteScan(state.facts, lines, findsByFinderLine, findCount);
    return findCount;
}
