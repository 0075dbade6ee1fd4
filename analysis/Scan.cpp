#include "Scan.h"

#include "Global_Unit.h"
#include "RunView.h"
#include "text/hfunctions.h"

#include <QString> // for QString

#include <array>
#include <string_view>

namespace {

// The first line of a file that may hold the finder or a log; the lines before it are the file's header.
constexpr qsizetype kFirstBodyLine = 10;

constexpr std::string_view kFinderTag = "<groundspeak:finder";
constexpr std::string_view kLogStart = "<groundspeak:log id";
constexpr QLatin1StringView kDateTag("<groundspeak:date>");
constexpr std::array<QLatin1StringView, 3> kCountedTypes{
    QLatin1StringView("<groundspeak:type>Found it</groundspeak:type>"),
    QLatin1StringView("<groundspeak:type>Attended</groundspeak:type>"),
    QLatin1StringView("<groundspeak:type>Webcam Photo Taken</groundspeak:type>"),
};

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

void ParseFinder(SharedState &state, QString line)
{
    line = RemoveFirst(line, Pos(line, u'"'));
    const qsizetype q = Pos(line, u'"');
    state.FinderId = DecodeCharacterReferences(FirstChars(line, q - 1));
    // The id, its closing quote and the character after it, which closes the start tag.
    line = RemoveFirst(line, q + 1);
    state.FinderName = DecodeCharacterReferences(FirstChars(line, Pos(line, u'<') - 1));
}

bool IsCountedType(const QString &typeLine)
{
    for (const QLatin1StringView type : kCountedTypes) {
        if (typeLine.contains(type))
            return true;
    }
    return false;
}

} // namespace

void LoadFindFile(SharedState &state, const QString &path)
{
    state.LineList->LoadFromFile(path);
    state.LineCount = qint32(state.LineList->Count());
}

QString QueryName(const SharedState &state)
{
    QString name = TrimSpaces(state.LineList->Strings(2));
    // Six characters go whatever they are: on an exported line they are the tag itself.
    if (name.contains(QLatin1StringView("<name>")))
        name = RemoveFirst(name, 6);
    const qsizetype end = Pos(name, QLatin1StringView("</name>"));
    if (end > 0)
        name = FirstChars(name, end - 1);
    return DecodeCharacterReferences(name);
}

void FindFinder(SharedState &state)
{
    const qsizetype line = state.LineList->IndexOfContaining(kFinderTag, kFirstBodyLine);
    if (line >= 0)
        ParseFinder(state, state.LineList->Strings(line));
}

QString FinderLabelText(const SharedState &state)
{
    return state.FinderId + QStringLiteral(" - ") + state.FinderName;
}

qint32 ScanFindLogs(SharedState &state, RunView &view)
{
    TStringList &lines = *state.LineList;
    TStringList &dates = *state.DateList;
    qint32 findCount = 0;
    dates.SetDuplicates(TStringList::Duplicates::Accept);
    dates.SetSorted(true);

    // A log's own lines are tested for a log start too: the search goes on right after the start line.
    for (qsizetype i = lines.IndexOfContaining(kLogStart, kFirstBodyLine); i >= 0;
         i = lines.IndexOfContaining(kLogStart, i + 1)) {
        if (!IsCountedType(lines.Strings(i + 2)))
            continue;
        QString date = lines.Strings(i + 1);
        const qsizetype p = Pos(date, kDateTag);
        if (p == 0)
            continue;
        date = RemoveFirst(date, p + qsizetype(kDateTag.size()) - 1);
        // The date ends where the time of day begins.
        date = FirstChars(date, Pos(date, u'T') - 1);
        ++findCount;
        dates.Add(date);
        view.ProcessMessages(RunView::MessagePoint::AfterDate);
    }
    return findCount;
}
