/*
 * Watches the wall clock by comparing it with a steady one. On each timeout ClockWatch passes a
 * fresh reading to check(), which has judgeClock() set it against the stored last reading. A
 * trouble that begins is emitted at once, while warning() joins what still holds and is announced
 * only when its text changes.
 */
#include "core/clocksanity.h"

#include <QDateTime>
#include <QElapsedTimer>

#ifdef Q_OS_LINUX
#include <sys/timex.h>
#include <time.h>
#endif

namespace zv {

ClockVerdict judgeClock(const std::optional<ClockReading> &previous, const ClockReading &now)
{
    ClockVerdict v;
    v.unsynchronized = now.synchronized.has_value() && !*now.synchronized;
    if (previous) {
        // Elapsed time cancels out, leaving only the shift of the wall clock: wall +310000 ms
        // against steady +10000 ms gives a 300 second jump.
        const qint64 drift = (now.wallMs - previous->wallMs) - (now.steadyMs - previous->steadyMs);
        if (qAbs(drift) > kClockJumpSeconds * 1000)
            v.jumpSeconds = drift / 1000;
    }
    return v;
}

ClockReading readSystemClock()
{
    ClockReading r;
    r.wallMs = QDateTime::currentMSecsSinceEpoch();
#ifdef Q_OS_LINUX
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        r.steadyMs = qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    timex tx{};   // modes 0: read only
    const int state = adjtimex(&tx);
    // When adjtimex fails, synchronized stays empty, which judgeClock() does not count as a
    // trouble.
    if (state >= 0)
        r.synchronized = state != TIME_ERROR && !(tx.status & STA_UNSYNC);
#else
    QElapsedTimer steady;
    steady.start();
    r.steadyMs = steady.msecsSinceReference();
#endif
    return r;
}

QString unsynchronizedText()
{
    return QStringLiteral("Часы компьютера не сверяются с точным временем.");
}

QString jumpText(qint64 seconds, qint64 wallMsAfter)
{
    // Rounds to the nearest minute, at least 1: 89 seconds give 1, 90 give 2.
    const qint64 minutes = qMax<qint64>(1, (qAbs(seconds) + 30) / 60);
    return QStringLiteral("Часы компьютера переведены %1 на %2 мин. (в %3).")
        .arg(seconds > 0 ? QStringLiteral("вперед") : QStringLiteral("назад"))
        .arg(minutes)
        .arg(QDateTime::fromMSecsSinceEpoch(wallMsAfter).toString(QStringLiteral("H:mm")));
}

ClockWatch::ClockWatch(Reader reader, QObject *parent) : QObject(parent), reader_(reader)
{
    connect(&timer_, &QTimer::timeout, this, [this] { check(reader_()); });
}

void ClockWatch::start(int intervalMs)
{
    // The first check waits for the interval too: a notification needs the tray icon in place.
    timer_.start(intervalMs);
}

void ClockWatch::check(const ClockReading &reading)
{
    const ClockVerdict v = judgeClock(last_, reading);
    last_ = reading;
    // Emits only on the change to unsynchronized, so a lasting state is told once.
    if (v.unsynchronized && !unsynchronized_)
        emit trouble(unsynchronizedText());
    unsynchronized_ = v.unsynchronized;
    if (v.jumpSeconds != 0) {
        jumpText_ = jumpText(v.jumpSeconds, reading.wallMs);
        // The display time is measured on the steady clock, so wall clock changes neither stretch
        // nor cut it; another jump restarts it.
        jumpSteadyMs_ = reading.steadyMs;
        emit trouble(jumpText_);
    } else if (!jumpText_.isEmpty() && reading.steadyMs - jumpSteadyMs_ > kJumpShownMs) {
        jumpText_.clear();
    }
    const QString now = warning();
    if (now != shown_) {
        shown_ = now;
        emit warningChanged(now);
    }
}

QString ClockWatch::warning() const
{
    QStringList lines;
    if (unsynchronized_)
        lines << unsynchronizedText();
    if (!jumpText_.isEmpty())
        lines << jumpText_;
    return lines.join(QLatin1Char('\n'));
}

} // namespace zv
