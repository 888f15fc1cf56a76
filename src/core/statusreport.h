#pragma once
// A classroom's report to the school server, so the office sees whether each classroom rang:
// its name, the schemes it rings from, its last bell as journalled, its sound output and clock,
// its last trouble. Nothing else about the computer or its users. Sent as "key=value" lines of
// UTF-8, at most kMaxReportBytes; the server judges each report red, yellow or in order.
#include "core/journal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace zv {

constexpr qsizetype kMaxReportBytes = 4096;
// A value longer than this is cut (the name has its own, shorter cap).
constexpr int kMaxReportValue = 1000;

struct StatusReport {
    QString name;                          // "Имя компьютера", or the host name
    QString version;                       // of the program
    bool serverSource = false;             // the schemes come from the school server
    bool onStoredCopy = false;             // ... and the copy stored earlier rings: the server's list did not come
    std::optional<qint64> copyAgeSeconds;  // how old the copy in server/ is
    QString scheme;                        // the scheme in use
    QString dayKind;                       // today's kind ("обычный", "без звонков")
    std::optional<JournalEntry> lastBell;  // the journal's last bell line (file not sent)
    QDateTime expectedBell;                // the last bell the engine was due to ring; invalid: none
    std::optional<QString> audioOutput;    // the sound output; empty: there is none; nothing: not known
    QString clockWarning;                  // the clock watch's warning, empty when none
    std::optional<qint64> clockOffsetMs;   // this clock minus the server's (its Date header)
    QString trouble;                       // the last problem told, and when
    QDateTime troubleAt;
    int intervalSeconds = 0;               // the longest the classroom goes without reporting

    // Equal in every field sent (the journal line's file and scheme are not).
    bool operator==(const StatusReport &other) const;
};

// The body: one "key=value" line per known field, values escaped ("\\" and "\n"), control
// characters dropped, each value capped; never more than kMaxReportBytes.
QByteArray encodeStatusReport(const StatusReport &report);
// The report of a body, or nothing (with why) when it has no name or is over the cap. Unknown keys
// and lines without "=" are skipped; values are cleaned and capped as on encoding; numbers out of
// range and times that are no times are left out.
std::optional<StatusReport> parseStatusReport(const QByteArray &body, QString *why = nullptr);

// A value as it is kept: control characters dropped (line breaks kept where `multiline`), capped.
QString cleanReportValue(const QString &value, bool multiline = false);

// The journal's last bell line (begin, peremena or end) in the month of `now` or, with none there,
// the month before; only the files' tails are read.
std::optional<JournalEntry> lastJournalBell(const Journal &journal, const QDateTime &now);
// A line of the journal as Journal::line writes it; nothing for a line that is not one.
std::optional<JournalEntry> parseJournalLine(const QString &line);

// The server's judgement of a classroom's latest report, heard at `heardAt`, seen at `now`.
struct StatusVerdict {
    enum class State { Ok, Warning, Alarm };   // in order, yellow, red
    State state = State::Ok;
    QStringList reasons;   // in Russian, the red ones first
};
// A clock more than this off the server's is red.
constexpr qint64 kClockOffLimitMs = 2000;
// Red: no report for two intervals, the last expected bell missing or not heard, no sound output,
// the clock more than kClockOffLimitMs off. Yellow: the clock watch warns, the stored copy rings.
StatusVerdict judgeStatus(const StatusReport &report, const QDateTime &heardAt, const QDateTime &now);
// The interval the server assumes for a report that names none (an older classroom).
constexpr int kDefaultReportInterval = 25 * 60;

// A bell's kind as the page shows it: "начало урока", "перемена", "конец уроков".
QString bellKindText(const QString &journalKind);

} // namespace zv
