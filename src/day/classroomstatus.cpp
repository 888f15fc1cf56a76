/*
 * Puts together what this classroom reports to the school server and hands it to the reporter. The
 * reporter pulls: signals from the day and its link only ask it for a report soon, and it calls
 * back delivery(), which builds the report from the state at that moment. A bell takes two steps:
 * bellAhead() notes it and starts a timer, and when the timer fires it becomes the bell expected
 * in the journal. The day's link must exist before this object is made, because the constructor
 * connects to it.
 */
#include "day/classroomstatus.h"

#include "core/daysoff.h"
#include "day/schoolday.h"
#include "link/serverlink.h"

#include <QFileInfo>
#include <QSysInfo>

namespace zv {

ClassroomStatus::ClassroomStatus(SchoolDay &day)
    : QObject(&day), day_(day), reporter_([this] { return delivery(); }, [&day] { return day.now(); }, this)
{
    // Starting a running timer begins its wait again, so a bell noted before the last one has
    // settled takes its place.
    bellSettle_.setSingleShot(true);
    connect(&bellSettle_, &QTimer::timeout, this, [this] {
        expectedBell_ = nextBell_;
        reporter_.reportSoon();
    });
    connect(&day, &SchoolDay::upcomingBell, this, &ClassroomStatus::bellAhead);
    connect(&day, &SchoolDay::problem, this, &ClassroomStatus::told);
    // Each exchange with the server ends in one of these.
    ServerLink &link = day.link();
    connect(&link, &ServerLink::storedCopyInUse, &reporter_, &StatusReporter::reportSoon);
    connect(&link, &ServerLink::waiting, &reporter_, &StatusReporter::reportSoon);
    connect(&link, &ServerLink::listStored, &reporter_, &StatusReporter::reportSoon);
    connect(&link, &ServerLink::listMissing, &reporter_, &StatusReporter::reportSoon);
    connect(&link, &ServerLink::trouble, &reporter_, &StatusReporter::reportSoon);
}

QString ClassroomStatus::todayKind() const
{
    const DayRinging today = day_.todaysKind();
    return today.origin == DayOrigin::Week ? QStringLiteral("обычный") : dayKindText(today);
}

StatusReport ClassroomStatus::report() const
{
    StatusReport r;
    r.name = cleanComputerName(day_.settings().computerName);
    if (r.name.isEmpty())
        r.name = cleanComputerName(QSysInfo::machineHostName());
    r.version = QStringLiteral(ZVONOK_VERSION);
    r.serverSource = day_.source() == Source::Server;
    r.onStoredCopy = r.serverSource && day_.onStoredCopy();
    const QDateTime now = day_.now();
    const QFileInfo copy(day_.paths().listFile(Source::Server));
    // The age is counted from the file's modification time and held at 0 if that lies ahead of the
    // day's clock. Changed at 08:00:00 and read at 08:01:30, it is 90; without the file the field
    // keeps its default.
    if (r.serverSource && copy.isFile())
        r.copyAgeSeconds = qMax<qint64>(0, copy.lastModified().secsTo(now));
    r.scheme = day_.schemeRingingNow();
    r.dayKind = todayKind();
    r.lastBell = lastJournalBell(Journal(day_.programDir()), now);
    r.expectedBell = expectedBell_;
    r.audioOutput = soundOutput_;
    r.clockWarning = clockWarning_;
    r.trouble = trouble_;
    r.troubleAt = troubleAt_;
    return r;
}

std::optional<StatusDelivery> ClassroomStatus::delivery() const
{
    const ServerReply &account = day_.link().credentials();
    // An empty result means there is nowhere to send to: the schemes are local, no address is set,
    // or the account's port is no usable number.
    if (day_.source() != Source::Server || day_.serverAddress().isEmpty() || !httpPortNumber(account.portHttp))
        return {};
    return StatusDelivery{day_.serverAddress(), account, report()};
}

// The day emits upcomingBell on its ticks, so one bell can come here many times. Comparing with
// nextBell_ keeps a repeat from starting the wait again.
void ClassroomStatus::bellAhead(const std::optional<UpcomingBell> &bell)
{
    // Only a bell the engine will ring is expected in the journal.
    if (!bell || bell->due == nextBell_ || !day_.settings().announce || !day_.sound())
        return;
    nextBell_ = bell->due;
    // At 08:29:50 a bell due at 08:30:00 gives 10000 + 10000 = 20000 ms. One already past counts
    // as 0 and leaves just the settling time.
    bellSettle_.start(int(qMax<qint64>(0, day_.now().msecsTo(bell->due)) + bellSettleMs_));
}

void ClassroomStatus::told(const Problem &problem)
{
    // Only the latest problem is kept, and it stays in the reports until another replaces it.
    trouble_ = problem.text;
    troubleAt_ = day_.now();
}

} // namespace zv
