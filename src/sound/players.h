#pragma once
// The players behind SoundOut: the bell player rings the bells and voices, the break music plays
// between them, and both follow the sound output the system chooses.
#include "core/alarm.h"
#include "core/announcement.h"
#include "core/bellengine.h"
#include "sound/alarmplayer.h"
#include "sound/announcementplayer.h"
#include "sound/bellplayer.h"
#include "sound/breakmusic.h"
#include "sound/levelling.h"
#include "sound/playerinputs.h"
#include "sound/soundoutputs.h"

#include <functional>
#include <optional>

namespace zv {

class Players : public QObject, public SoundOut, public AnnouncementOut, public AlarmOut {
    Q_OBJECT
public:
    // The journal of bells and the break music lie in `programDir`. Warms the bell player at once.
    Players(const QString &programDir, SecondTimer::Clock clock, QObject *parent = nullptr);
    ~Players() override;
    void setInputs(PlayerInputs inputs);
    // Where problems go: something that shows them without waiting for anyone.
    void setErrorSink(std::function<void(const QString &)> sink) { error_ = std::move(sink); }

    static constexpr int kStallMs = BellPlayer::kStallMs;
    // The output the bells sound through (see soundOutputInUse), empty while there is none. It is
    // looked at every kOutputCheckMs and at each bell; the players follow the default output.
    QString soundOutput() const { return output_.output(); }
    static constexpr int kOutputCheckMs = SoundOutputWatch::kCheckMs;
    void checkSoundOutput() { output_.check(); }

    // SoundOut.
    void stopMusic() override { music_.stop(); }
    void playBell(Bell kind) override { bells_.playBell(kind); }
    void startMusicDelay() override { music_.startDelay(); }

    // AnnouncementOut: after the bell sounding, over the ducked music, after the chime.
    void playAnnouncement(const AnnouncementSound &sound) override { announcer_.play(sound); }
    AnnouncementPlayer &announcer() { return announcer_; }
    // AlarmOut: the signals given by hand, on a player of their own.
    void playAlarm(const QString &file) override { alarm_.play(file); }
    void stopAlarm() override { alarm_.stop(); }
    void makeWayForSignal() override;
    const QMediaPlayer *alarmPlayer() const { return alarm_.player(); }

    // "Подать звонок": plays the sound of `kind` now by the current choice and volume, even with
    // "Оповещение" off, and journals it as given by hand. Silences the break music like any bell.
    void ringByHand(Bell kind);
    // "Остановить звук": stops the bell, voice, announcements and break music now; the music plays
    // again at the next break. Emits soundStopped, so the settings window's previews stop too.
    void stopSound();

    // Called every engine tick with the bell the engine will ring next, when it is a few seconds
    // away: the bell is prepared and the break music fades out before it.
    void lookAhead(const std::optional<zv::UpcomingBell> &bell);
    // See BellPlayer::prepare.
    void prepare(Bell kind, const QDateTime &due) { bells_.prepare(kind, due); }
    // The bells' head start, in milliseconds.
    int leadMs() const { return bells_.leadMs(); }
    bool warming() const { return bells_.warming(); }

    // The volume bars act on what plays at once; 0..1000.
    void setBellVolume(int volume) { bells_.setVolume(volume); }
    void setMusicVolume(int volume) { music_.setVolume(volume); }
    // The break music's playlist, taken from the music folder once per run.
    void buildPlaylist(const QStringList &files) { music_.buildPlaylist(files); }
    const MusicPlaylist &playlist() const { return music_.playlist(); }
    // The settings are loaded: the breaks play their music from now on.
    void enableMusic() { music_.enable(); }
    // A break's music starts this long after its bell; 10 s unless set.
    void setMusicDelay(int ms) { music_.setDelay(ms); }
    // A line of the journal that is no bell (the clock's trouble), under the scheme in use.
    void journalLine(const QString &kind, const QString &outcome) { bells_.journalLine(kind, outcome); }

    // The players in use now, for watching them: a failed or stalled one is replaced.
    const QMediaPlayer *bellPlayer() const { return bells_.player(); }
    const QMediaPlayer *musicPlayer() const { return music_.player(); }

    // "Выравнивать громкость": the files' loudness and gains, for the bells, the music and the
    // settings window's previews alike.
    Levelling &levelling() { return levelling_; }
    // Measures every file the bells can play by the current choice, before the music's.
    void measureSounds();
    // Measuring rests from a bell's look-ahead until this long after its second.
    static constexpr int kLevellingHoldAfterMs = 5000;

signals:
    // A bell's playback began (its first position report) or failed; for the journal and tests.
    void bellStarted(const QString &file);
    // The warm-up of the bell player is over (measured, cut short by a bell, or failed).
    void warmedUp();
    void bellFailed(const QString &file, const QString &why);
    // A player was told to play this file.
    void bellPlaying(const QString &file);
    void bellEnded(const QString &file);   // played to its end
    void musicPlaying(const QString &file);
    // A signal's sound played to its end (`failure` empty) or could not play.
    void alarmEnded(const QString &file, const QString &failure);
    // "Остановить звук" was given.
    void soundStopped();
    // A break's music has begun to sound (its first position report): its fade-in starts now.
    void musicFadingIn();
    // The output the bells sound through changed; empty: there is none.
    void soundOutputChanged(const QString &output);

private:
    void report(const QString &text);

    PlayerInputs in_;
    std::function<void(const QString &)> error_;
    SoundOutputWatch output_;
    BellPlayer bells_;
    BreakMusic music_;
    AnnouncementPlayer announcer_;
    AlarmPlayer alarm_;
    Levelling levelling_;
    SecondTimer::Clock clock_;
};

} // namespace zv
