#pragma once

#include "CacheLines.h"
#include "platform/LineRules.h"
#include "platform/TextFile.h"

#include <QByteArray> // for QByteArray
#include <QString>    // for QString

#include <vector>

// The caches of a listing, a GPX file of caches in the export's format (a pocket query around home), read by
// the same line rules and the same cache rule as the finds export: every `<wpt ` element is a cache, its
// fields on lines of their own up to its first log start or its logs line. Its logs do not matter: a cache
// counts whether it has any or not, as one "find" of the cache lines, taken where its element ends.
class ListingLines : public LineRules
{
public:
    static ListingLines load(const QString &path, const ReadOptions &options = {});
    static ListingLines fromBytes(const QByteArray &bytes);

    const TextFile &file() const { return m_file; }
    // Every listed cache, in file order: find(i).cache is the i-th.
    const CacheLines &caches() const { return m_caches; }
    // The position of the i-th listed cache; its cache is i, or -1 when the cache has none.
    const std::vector<CacheLines::Position> &positions() const { return m_positions; }

    qsizetype firstSearchedLine() const override { return 0; }
    std::span<const Needle> needles() const override;
    bool wantsLine(qsizetype line) const override;
    void takeLine(qsizetype line, QByteArrayView text) override;
    bool takesLines(qsizetype line) const override;
    Taken takeLines(qsizetype line, const char *begin, const char *end, const char *needle) override;

private:
    void finishLoad(TextFile file);
    // The open element ends on `line`: its cache is listed.
    void listOpen(qsizetype line);

    TextFile m_file;
    CacheLines m_caches;
    std::vector<CacheLines::Position> m_positions;
    qsizetype m_openLine = -1; // of the open element's `<wpt ` line
    CacheLines::Position m_openPosition;
};
