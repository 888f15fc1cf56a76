#pragma once
// Plays announcements: waits while a bell sounds, ducks the break music, plays the chime and then
// the announcement, and brings the music back up. Gives way to any bell; journals each one.
#include "core/announcement.h"
#include "core/bellengine.h"
#include "core/journal.h"
#include "sound/playerinputs.h"
#include "sound/selfhealingplayer.h"

#include <QTimer>

namespace zv {

class BellPlayer;
class SoundOutputWatch;

class AnnouncementPlayer : public QObject {
    Q_OBJECT
public:
    // How often a waiting announcement looks whether the bell is over.
    static constexpr int kBellCheckMs = 100;

    AnnouncementPlayer(const QString &programDir, SecondTimer::Clock clock, const BellPlayer &bells, SoundOutputWatch &output,
                       QObject *parent = nullptr);
    void setInputs(PlayerInputs inputs) { in_ = std::move(inputs); }

    // Plays `sound` after those given before it, once no bell sounds.
    void play(const AnnouncementSound &sound);
    // A bell is about to sound: what plays stops; those waiting play after the bell.
    void giveWay();
    // "Остановить звук" or a signal: what plays stops, and those waiting are dropped; the journal
    // gives `why` for one cut short.
    void stop(const QString &why = QStringLiteral("остановлено вручную"));
    // Something plays, ducks the music or waits for a bell.
    bool active() const { return step_ != Step::Idle; }
    // The player in use now, for watching it.
    const QMediaPlayer *player() const { return player_.player(); }

signals:
    // The break music goes down to a fifth (true) and back up (false).
    void ducking(bool on);
    // The chime or the announcement was given to the player; and the announcement played to its end.
    void playing(const QString &file);
    void ended(const QString &file);
    // Something to show without waiting for anyone.
    void problem(const QString &text);

private:
    enum class Step { Idle, Waiting, Ducking, Chime, Speech };
    void next();
    void checkBells();
    void playChime();
    void playFile(const QString &file, Step step);
    // The player's start is over (it sounds, ended or failed); true when a stop waited for it.
    bool settle();
    void stopPlayer();
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void onFailed(const QString &why);
    void fail(const QString &why);
    void finish(const QString &outcome);
    void journal(const QString &outcome);

    QString programDir_;
    SecondTimer::Clock clock_;
    const BellPlayer &bells_;
    PlayerInputs in_;
    Journal journal_;
    SelfHealingPlayer player_;
    QList<AnnouncementSound> queue_;
    AnnouncementSound current_;
    Step step_ = Step::Idle;
    bool ducked_ = false;
    // From play() to the player's first report it is neither stopped nor given another file
    // (GStreamer could hang the program there); a stop meanwhile waits.
    bool starting_ = false;
    bool stopWanted_ = false;
    QTimer bellCheck_;
    QTimer duck_;
};

} // namespace zv
