#pragma once
// The engine tick: once a second, the strip text and the bells of the scheme in use.
#include "core/daysoff.h"
#include "core/schedule.h"
#include "core/schemelist.h"
#include "core/specialdays.h"
#include "core/tick.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <QTimer>
#include <functional>
#include <optional>

namespace zv {

// Where the engine's sounds go: the real players, or a recorder in tests.
class SoundOut {
public:
    virtual ~SoundOut() = default;
    virtual void stopMusic() = 0;
    virtual void playBell(Bell kind) = 0;
    virtual void startMusicDelay() = 0;               // break music starts a little later
};

struct EngineOptions {
    bool announce = false;   // "Оповещение": play the bell sounds
    bool inTurn = false;     // "Проигрывать схемы по порядку"
};

// The next bell the engine will ring, a few seconds ahead: the players prepare it and fade the
// break music before it.
struct UpcomingBell {
    Bell kind = Bell::None;
    QDateTime due;   // its whole second
};

// What one date rings, decided by the school day at start and at midnight.
struct DayPlan {
    QDate date;
    DayRinging ringing;
    BellTable bellTable;   // with DayKind::Scheme: that scheme's table
};

// What the engine rings, kept by the school day: the scheme in use and what the strip says around it.
struct RingingScheme {
    bool inUse = false;            // a scheme of the list is in use
    QString caption;               // its name
    BellTable bellTable;
    ListTexts listTexts;           // the strip's texts before and after the lessons
    int zeroLesson = 0;            // 1 when the school has a zero lesson
    QList<DayOffPeriod> daysOff;   // of the source in use
    // The days around today as decided; a date not here rings by the days without bells alone.
    QList<DayPlan> dayPlans;
};

struct TickReport {
    std::optional<QString> text;            // new strip text; the strip is brought back when it may be
    QStringList errors;                     // problems to show the user; the engine keeps running
    std::optional<QString> silentDay;       // today is a day without bells: why, for the journal, once a day
    std::optional<QString> specialDay;      // today is a special day: its kind, for the journal, once a day
    QList<UpcomingBell> quietBells;         // bells of a quiet day that would have sounded: for the journal
    std::optional<UpcomingBell> upcoming;   // the first bell due within kUpcomingSeconds after the tick's second
};

class BellEngine {
public:
    // Seconds skipped by a late timer are caught up when the gap is at most this long; after a
    // longer gap (sleep, clock set forward) the bells of the gap are stale and stay silent.
    static constexpr int kCatchUpSeconds = 60;
    // How far ahead a tick tells the next bell.
    static constexpr int kUpcomingSeconds = 3;

    // "Проигрывать схемы по порядку": puts the list's next scheme in use; returns its trouble, or empty.
    using TurnScheme = std::function<QString()>;
    BellEngine(const RingingScheme &scheme, TurnScheme turnScheme) : s_(scheme), turnScheme_(std::move(turnScheme)) {}
    void setSound(SoundOut *sound) { sound_ = sound; }
    SoundOut *sound() const { return sound_; }

    // One tick at the wall-clock time `now`.
    TickReport tick(const QDateTime &now, const EngineOptions &options);

    // The instant (seconds since the epoch) at which the wall-clock time of `second` was first
    // shown: in the hour repeated when the clocks go back, the instant of its first pass.
    // Bells are remembered by it, so a bell in that hour rings once, at its first occurrence.
    static qint64 firstOccurrence(const QDateTime &second);

    // The first bell still to ring within `seconds` after `second`.
    std::optional<UpcomingBell> upcomingAfter(const QDateTime &second, int seconds = kUpcomingSeconds) const;

private:
    // The plan of `date`: the school day's, or the usual week with the days without bells.
    DayPlan planOn(const QDate &date) const;
    // One second of the day `plan` (the second's own date).
    SecondOutcome evaluate(const DayPlan &plan, const QDateTime &t, bool firstTick) const;
    // The journal's line for a day that is not a usual one, once a day.
    static void tellDayKind(const DayRinging &day, TickReport &report);
    void act(const SecondOutcome &o, const QDateTime &second, const EngineOptions &options, bool quiet,
             TickReport &report);

    const RingingScheme &s_;
    TurnScheme turnScheme_;
    SoundOut *sound_ = nullptr;
    bool firstTick_ = true;        // until the end of the first tick
    QDateTime last_;               // the last second evaluated
    QDate dayKindTold_;            // the day whose kind (no bells, special) is already journalled
    QSet<qint64> rung_;            // bell seconds already acted on (firstOccurrence), so none rings twice
};

// The tick timer: fires just after each whole second of the clock, re-armed every time, so a
// tick never drifts past a second. The clock is injected so tests can drive it.
class SecondTimer : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit SecondTimer(Clock clock, QObject *parent = nullptr);
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // Milliseconds from `now` to just after the next whole second.
    static int msecsToNextSecond(const QDateTime &now);

signals:
    void timeout(const QDateTime &now);

private:
    void fire();
    void arm();
    Clock clock_;
    QTimer timer_;
    bool enabled_ = false;
};

} // namespace zv
