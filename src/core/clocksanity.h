#pragma once
// Clock sanity: the bells are only as right as the computer's clock. Watches whether the system
// says its clock is synchronized and whether the wall clock jumps against a steady clock.
// Only reads the clocks; never sets them.
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace zv {

struct ClockReading {
    qint64 wallMs = 0;                   // wall clock, milliseconds since the epoch
    qint64 steadyMs = 0;                 // a clock that only runs forward (suspend included)
    std::optional<bool> synchronized;    // the system's word on synchronization, when it has one
};

struct ClockVerdict {
    bool unsynchronized = false;   // the system says the clock is not synchronized
    qint64 jumpSeconds = 0;        // how far the wall clock jumped since the last reading (+ forward)
    bool operator==(const ClockVerdict &) const = default;
};

// A wall clock that moves more than this against the steady clock between two readings jumped.
constexpr qint64 kClockJumpSeconds = 60;

// The decision for a reading, given the previous one (none at the first reading).
// No information about synchronization is no warning.
ClockVerdict judgeClock(const std::optional<ClockReading> &previous, const ClockReading &now);

// The clocks of this machine: on Linux the kernel's synchronization status (adjtimex, read
// only) and the boot-time clock, which also runs while the computer sleeps.
ClockReading readSystemClock();

// Keeps the clock's state between readings and says what the user should know.
class ClockWatch : public QObject {
    Q_OBJECT
public:
    using Reader = ClockReading (*)();
    // A jump stays in the warning this long after it happened.
    static constexpr qint64 kJumpShownMs = 3600 * 1000;

    explicit ClockWatch(Reader reader = readSystemClock, QObject *parent = nullptr);
    // Checks the clock every `intervalMs`, the first time after one interval.
    void start(int intervalMs = 10000);
    // One reading; tests call it with readings of their own.
    void check(const ClockReading &reading);
    // What is wrong with the clock now, one line per trouble; empty when nothing is known wrong.
    QString warning() const;

signals:
    // The warning text changed (it may become empty).
    void warningChanged(const QString &warning);
    // A new trouble began: the clock lost synchronization, or it jumped. One line, for a
    // notification and the bell journal.
    void trouble(const QString &line);

private:
    Reader reader_;
    QTimer timer_;
    std::optional<ClockReading> last_;
    bool unsynchronized_ = false;
    QString jumpText_;
    qint64 jumpSteadyMs_ = 0;
    QString shown_;
};

QString unsynchronizedText();
// "Часы компьютера переведены вперед на 5 мин. (в 10:31)."; the time is the wall time after the jump.
QString jumpText(qint64 seconds, qint64 wallMsAfter);

} // namespace zv
