#pragma once
// The break music: after a break bell, the playlist's tracks in turn, fading in as they start and
// out before the next bell sounds; a track that cannot be played gives way to the next.
#include "core/bellengine.h"
#include "core/playlist.h"
#include "sound/playerinputs.h"
#include "sound/selfhealingplayer.h"

#include <QDateTime>
#include <QTimer>

namespace zv {

class BellPlayer;
class Levelling;
class SoundOutputWatch;

class BreakMusic : public QObject {
    Q_OBJECT
public:
    // The music makes way for the bells of `bells`.
    BreakMusic(const BellPlayer &bells, SecondTimer::Clock clock, SoundOutputWatch &output, QObject *parent = nullptr);
    void setInputs(PlayerInputs inputs) { in_ = std::move(inputs); }

    // Takes the playlist, once per run; no break plays it until enable().
    void buildPlaylist(const QStringList &files) { playlist_.build(files); }
    // The settings are loaded: the breaks play their music from now on.
    void enable() { playlist_.stopping = 0; }
    const MusicPlaylist &playlist() const { return playlist_; }
    // A break's music starts this long after its bell.
    void setDelay(int ms) { delay_.setInterval(ms); }
    void startDelay() { delay_.start(); }
    // Stops the track playing; the music plays again at the next break.
    void stop();
    // Stops the track and a break's music still waiting to start.
    void stopBreak();
    // The next bell's second, once it is a few seconds away: the music fades out before it.
    void setNextBell(const QDateTime &due) { nextBellAt_ = due; }
    void setVolume(int volume) { player_.setVolume(volume); }   // 0..1000
    // Under an announcement the music goes down to a fifth of its volume (true) and back up.
    void duck(bool on);
    // The player in use now, for watching it.
    const QMediaPlayer *player() const { return player_.player(); }

    // Each track plays at the gain `levelling` gives its file, under the fades.
    void setLevelling(Levelling *levelling) { levelling_ = levelling; }

signals:
    void musicPlaying(const QString &file);
    // A break's music has begun to sound (its first position report): its fade-in starts now.
    void musicFadingIn();
    // Something to show without waiting for anyone.
    void problem(const QString &text);

private:
    void start();
    void startNextTrack(int run);
    void applyFade();
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void onPositionChanged(qint64 position);
    void onPlayerFailed(const QString &why);
    void trackFailed(const QString &file, const QString &why);

    const BellPlayer &bells_;
    SecondTimer::Clock clock_;
    PlayerInputs in_;
    SelfHealingPlayer player_;
    MusicPlaylist playlist_;
    QTimer delay_;
    int run_ = 0;                       // bumped by every stop, so queued track changes of a stopped break die
    QString file_;
    QTimer fade_;                       // applies the fade envelope while the break music plays
    bool fadeInPending_ = false;        // the break's music has not sounded yet
    QDateTime startedAt_;               // the break's music first sounded (the fade-in's start)
    QDateTime nextBellAt_;
    bool errorHandled_ = false;
    bool trackHeard_ = false;   // the track in the player has reported its position
    bool skipReported_ = false;         // one skipped-track message a break
    // Ducking under announcements: the level (‰) it changes from, towards ducked or full, since when.
    bool ducked_ = false;
    int duckFrom_ = 1000;
    QDateTime duckChangedAt_;

    Levelling *levelling_ = nullptr;
};

} // namespace zv
