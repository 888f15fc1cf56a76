#pragma once
// The journal of bells: one line a bell, appended to journal/<year>-<month>.txt beside the program.
// Fields, tab-separated: the second, the scheme, the kind, the file, the outcome, and the onset
// ("25 мс", or "-" when nothing was heard from the player).
#include "core/programpaths.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zv {

struct JournalEntry {
    QDateTime when;      // the bell's second
    QString scheme;      // the scheme in use
    QString kind;        // "begin", "peremena" or "end"
    QString file;        // the file played, empty when there was none
    QString outcome;     // "звучит", or why not
    // From the bell's second to its first sample, as the player reported it (negative: early).
    std::optional<int> onsetMs;
};

class Journal {
public:
    explicit Journal(QString programDir) : paths_(std::move(programDir)) {}
    // The month file for `when`.
    QString fileFor(const QDateTime &when) const;
    static QString line(const JournalEntry &e);
    // Appends one line (UTF-8, CR LF). Returns why it failed, or empty; a failure loses only the line.
    QString append(const JournalEntry &e) const;

private:
    ProgramPaths paths_;
};

} // namespace zv
