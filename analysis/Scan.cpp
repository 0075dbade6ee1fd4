#include "Scan.h"

#include "Global_Unit.h"
#include "RunView.h"
#include "platform/RunError.h"
#include "text/hfunctions.h"

#include <QString> // for QString

#include <tuple>
#include <vector>

namespace {

// The cutting rules count positions from 1, 0 meaning "not found"; these helpers keep that reading.
template <typename Needle> qsizetype Pos(const QString &text, Needle needle)
{
    return text.indexOf(needle) + 1;
}

// In place, when the caller moves its text in: the query name of a third line of 300 MB is cut without a
// copy.
QString RemoveFirst(QString text, qsizetype n)
{
    text.remove(0, std::max<qsizetype>(n, 0));
    return text;
}

QString FirstChars(QString text, qsizetype n)
{
    text.truncate(std::max<qsizetype>(n, 0));
    return text;
}

} // namespace

void loadFindFile(SharedState &state, const QString &path)
{
    ReadOptions options;
    options.cancelled = state.loadCancelled;
    options.open = state.loadSource;
    ExportLines file = ExportLines::load(
        path, options, state.readCaches ? ExportLines::CacheRule::Read : ExportLines::CacheRule::Skipped);
    state.LineList->Clear();
    state.fileLines = std::move(file);
    state.LineCount = qint32(state.fileLines.lineCount());
    noteLoad(state.facts, state.fileLines);
}

QString queryName(SharedState &state)
{
    QString name = TrimSpaces(state.fileLines.takeThirdLine());
    // Six characters go whatever they are: on an exported line they are the tag itself.
    if (name.contains(QLatin1StringView("<name>")))
        name = RemoveFirst(std::move(name), 6);
    const qsizetype end = Pos(name, QLatin1StringView("</name>"));
    if (end > 0)
        name = FirstChars(std::move(name), end - 1);
    return decodeCharacterReferences(std::move(name));
}

void findFinder(SharedState &state)
{
    const qsizetype line = state.fileLines.finderLine();
    if (line >= 0)
        std::tie(state.FinderId, state.FinderName) = finderOf(state.fileLines.finderLineText());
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
    const ExportLines &lines = state.fileLines;
    TStringList &dates = *state.DateList;
    qint32 findCount = 0;
    dates.SetDuplicates(TStringList::Duplicates::Accept);
    dates.SetSorted(true);
    dates.SetCapacity(qsizetype(lines.finds().size()));

    // For the warnings: the counted logs by their finder line.
    std::vector<qsizetype> findsByFinderLine(size_t(lines.logFinderCount()));
    for (const ExportLines::Find &find : lines.finds()) {
        ++findCount;
        // Equal dates share one text: the list holds a reference per find.
        dates.Add(lines.dateText(find.date));
        if (find.finder >= 0)
            ++findsByFinderLine[size_t(find.finder)];
        view.processMessages(RunView::MessagePoint::AfterDate);
    }
    // A log start on one of the last two lines: its type line is read after the finds before it, and the
    // scan ends there.
    if (const qsizetype beyond = lines.typeLineBeyondEnd(); beyond >= 0)
        throw RunError::index(beyond, lines.lineCount(), lines.file().path());
    noteScan(state.facts, lines, findsByFinderLine);
    return findCount;
}
