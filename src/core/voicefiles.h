#pragma once
// The voice folders' files, listed for the sound pickers, and the music folder's for the playlist.
#include <QStringList>
#include <functional>

namespace zv {

// Bounds of a listing: folders deeper than this are not entered, and the listing stops at this
// many files, so a folder full of links or a huge tree cannot stall the start-up.
constexpr int kListMaxDepth = 16;
constexpr int kListMaxFiles = 10000;

// Every file at any depth under `path`, full paths; folders are listed where they stand,
// entries sorted by name so the order is the same on every file system. Each real folder is
// entered once (links to a folder already listed are skipped). A link is followed only when its
// target lies within `within` (the program folder; empty: `path` itself), so a link to "/" cannot
// bring files from elsewhere into a list. `idle` is called now and then so the caller can keep
// its windows responsive.
QStringList listFilesUnder(const QString &path, const QString &within = {}, const std::function<void()> &idle = {});
// The part of a path after its last separator.
QString lastPathPart(const QString &s);

} // namespace zv
