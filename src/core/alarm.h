#pragma once
// Signals given by hand ("Тревога"): their kinds, their sounds in sound/alarm/, the pause between
// rounds, and what the strip and the journal say about them.
#include <QDateTime>
#include <QString>
#include <array>

namespace zv {

enum class AlarmKind { Evacuation, Lockdown, Attention };

struct AlarmKindInfo {
    AlarmKind kind;
    const char *caption;   // UTF-8, as the menu and the journal name it
    const char *stem;      // its sound: sound/alarm/<stem>.*
    int pauseSeconds;      // silence between one round of its sound and the next
};

constexpr std::array<AlarmKindInfo, 3> kAlarmKinds{{
    {AlarmKind::Evacuation, "Учебная эвакуация", "evacuation", 1},
    {AlarmKind::Lockdown, "Укрыться в классах", "lockdown", 2},
    {AlarmKind::Attention, "Внимание всем", "attention", 6},
}};

const AlarmKindInfo &alarmInfo(AlarmKind kind);
QString alarmCaption(AlarmKind kind);

// The all-clear sound's stem: sound/alarm/allclear.*
inline QString allClearStem() { return QStringLiteral("allclear"); }

// The folder of the signals' sounds, which the school may replace.
QString alarmSoundDir(const QString &programDir);
// The file of a sound of that stem in the folder (any extension; the first by name), or empty.
QString alarmSoundFile(const QString &programDir, const QString &stem);

// A duration as "03:12", or "1:03:12" past an hour.
QString alarmDuration(qint64 seconds);
// The strip's line while a signal runs: "ТРЕВОГА: учебная эвакуация — 03:12".
QString alarmStripLine(AlarmKind kind, qint64 secondsSinceStart);

// Where the signals' sounds go: the real players, or a recorder in tests.
class AlarmOut {
public:
    virtual ~AlarmOut() = default;
    // Plays `file` once, in place of whatever signal sound plays; its end or failure comes back
    // to the school day.
    virtual void playAlarm(const QString &file) = 0;
    virtual void stopAlarm() = 0;
    // A signal begins: the break music stops now, a break's music still waiting to start with it,
    // and a bell prepared ahead of its second does not start.
    virtual void makeWayForSignal() = 0;
};

} // namespace zv
