#pragma once
// A signal given by hand ("Тревога"): it sounds in rounds, its sound then a pause, until "Отбой",
// which plays the all-clear. While it runs, the bells of the schedule are held (journalled, not
// rung late), the break music stops and does not start, and hand bells are refused. It lives in
// memory only: a restart starts with no signal running.
#include "core/alarm.h"
#include "core/bellengine.h"

#include <QObject>
#include <optional>

namespace zv {

class SchoolDay;

// The engine's sounds pass through it on their way to the players, so it can hold the bells.
class AlarmSignal : public QObject, public SoundOut {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString stripLine READ stripLine NOTIFY stripLineChanged)
public:
    explicit AlarmSignal(SchoolDay &day, SecondTimer::Clock clock);

    // Where the bells go when no signal holds them.
    void setSound(SoundOut *sound) { sound_ = sound; }
    SoundOut *sound() const { return sound_; }
    // Where the signal's own sounds go.
    void setOutput(AlarmOut *out) { out_ = out; }

    bool running() const { return kind_.has_value(); }
    std::optional<AlarmKind> kind() const { return kind_; }
    QDateTime startedAt() const { return startedAt_; }
    // "ТРЕВОГА: учебная эвакуация — 03:12" while a signal runs, else empty.
    QString stripLine() const { return stripLine_; }

    // Starts the signal at once; another one running gives way to it.
    void start(AlarmKind kind);
    // "Отбой": the signal stops, the all-clear sounds, the journal gets its duration.
    void allClear();
    // A hand bell asked for: refused, with a note, while a signal runs. True when it may ring.
    bool allowsHandBell();

    // The players say the round's sound is over (`failure` empty) or could not play.
    void soundEnded(const QString &file, const QString &failure);
    // Once a second while a signal runs: the strip's time, and the next round after its pause.
    void tick(const QDateTime &now);

    // SoundOut, as the engine calls it.
    void stopMusic() override;
    void playBell(Bell kind) override;
    void startMusicDelay() override;

signals:
    void runningChanged(bool running);
    void stripLineChanged(const QString &line);

private:
    void playRound(const QDateTime &now);
    void setStripLine(const QString &line);

    SchoolDay &day_;
    SecondTimer::Clock clock_;
    SecondTimer timer_;
    SoundOut *sound_ = nullptr;
    AlarmOut *out_ = nullptr;
    std::optional<AlarmKind> kind_;
    QDateTime startedAt_;
    QString roundFile_;        // the sound of the round playing, empty between rounds
    QDateTime nextRoundAt_;    // after the pause
    bool troubleTold_ = false; // one message a signal about its sound
    QString stripLine_;
};

} // namespace zv
