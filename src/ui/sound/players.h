#pragma once
// The strip window's players: bellPlayer rings bells and voices, musicPlayer plays the break
// music, musicDelayTimer delays the music after a break bell.
#include "core/bellengine.h"
#include "core/journal.h"
#include "core/playlist.h"
#include "core/soundchoice.h"

#include <QMediaPlayer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QAudioOutput;
class QTemporaryFile;

namespace zv {

// A player with its own audio output.
QMediaPlayer *newPlayer(QObject *parent);

// What the players read from the settings window when they act.
struct PlayerInputs {
    std::function<SoundChoice()> choice;
    std::function<bool()> announce;      // "Оповещение"
    std::function<bool()> musicOn;       // "Музыка во время перемены"
    std::function<int()> bellVolume;     // 0..1000
    std::function<int()> musicVolume;
    std::function<QString()> caption;   // the scheme in use, for the journal
};

class Players : public QObject, public SoundOut {
    Q_OBJECT
public:
    // Warms the bell player at once (see warmUp).
    // The journal is kept in `programDir`.
    Players(const QString &programDir, SecondTimer::Clock clock, QObject *parent = nullptr);
    ~Players() override;
    void setInputs(PlayerInputs inputs) { in_ = std::move(inputs); }
    // Where problems go: something that shows them without waiting for anyone.
    void setErrorSink(std::function<void(const QString &)> sink) { error_ = std::move(sink); }

    // A bell player that shows no progress for this long after play() or after its last report has
    // stalled: it is replaced, and the journal says what became of its bell.
    static constexpr int kStallMs = 3000;
    // The output the bells sound through (see soundOutputInUse), empty while there is none. It is
    // looked at every kOutputCheckMs and at each bell; the players follow the default output.
    QString soundOutput() const { return soundOutput_; }
    static constexpr int kOutputCheckMs = 2000;
    void checkSoundOutput();

    // SoundOut.
    void stopMusic() override;
    void playBell(const QString &kind) override;
    void startMusicDelay() override { musicDelayTimer.start(); }

    // "Подать звонок": plays the sound of `kind` now by the current choice and volume, even with
    // "Оповещение" off, and journals it as given by hand. Silences the break music like any bell.
    void ringByHand(const QString &kind);
    // "Остановить звук": stops the bell, voice and break music now; the music plays again at the
    // next break. Emits soundStopped, so the settings window's previews stop too.
    void stopSound();

    // Called every engine tick with the bell the engine will ring next, when it is a few seconds
    // away: the bell is prepared and the break music fades out before it.
    void lookAhead(const std::optional<zv::UpcomingBell> &bell);
    // Chooses the file of the bell `kind` due at the whole second `due` and starts it early by
    // the onset delay the player showed on earlier bells, so its sound begins at the second
    // rather than a few hundred milliseconds after it.
    void prepare(const QString &kind, const QDateTime &due);
    // The current head start, in milliseconds: the median of recent onset delays.
    int leadMs() const;
    // Starts the lesson-start sound (or, without one, a silent file) twice on the muted bell player,
    // each time only until it sounds, and keeps the second onset delay: the first bell after
    // start-up (or after the player is replaced) then starts early like the rest instead of
    // paying for the pipeline's first start. A bell that comes meanwhile cuts it short.
    void warmUp();
    bool warming() const { return warmUpPlays_ > 0; }
    void startBreakMusic();
    static void setPlayerVolume(QMediaPlayer *mp, int volume);

    MusicPlaylist playlist;
    // Replaced by a fresh player after an error: do not keep these pointers.
    QMediaPlayer *bellPlayer = nullptr;
    QMediaPlayer *musicPlayer = nullptr;
    QTimer musicDelayTimer;
    Journal journal;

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
    // "Остановить звук" was given.
    void soundStopped();
    // A break's music has begun to sound (its first position report): its fade-in starts now.
    void musicFadingIn();
    // The output the bells sound through changed; empty: there is none.
    void soundOutputChanged(const QString &output);

private:
    struct Pending {
        JournalEntry entry;
        bool open = false;
    };
    // What becomes of a player that is replaced: one that failed is closed; one that stalled is
    // muted and left alone, since closing it waits for its stuck stream.
    enum class OldPlayer { Close, Abandon };
    QMediaPlayer *replaced(QMediaPlayer *old, OldPlayer how);
    void newBellPlayer(bool warm = true, OldPlayer old = OldPlayer::Close);
    bool bellPlayerBusy() const;
    void playWarmUp();
    void nextWarmUpStep();
    void endWarmUp();
    void startPlayer();
    void bellHeard();
    void newMusicPlayer();
    void onBellStatusChanged(QMediaPlayer::MediaStatus status);
    void onMusicStatusChanged(QMediaPlayer::MediaStatus status);
    void playBellFile();
    void stopBellPlayer();
    bool startOver();
    void settleBellPlayer();
    void takeOverWaitingRequest(OldPlayer old);
    void bellError(const QString &why);
    void bellStalled();
    void giveUpWarmUp(OldPlayer old);
    void bellFailedWith(const QString &why, OldPlayer old);
    QString failedOutcome(const QString &why) const;
    void finishJournal(const QString &outcome, std::optional<int> onsetMs = {});
    void appendJournal(const JournalEntry &entry);
    void startNextTrack(int run);
    void ring(const QString &kind, const QDateTime &when, const SignalPick &pick, const QString &note);
    void applyMusicFade();
    void musicFailed(const QString &file, const QString &why, bool reachedPlayer);
    void report(const QString &text);

    SecondTimer::Clock clock_;
    PlayerInputs in_;
    std::function<void(const QString &)> error_;
    SignalDraw draw_;
    // The bell opened ahead of time.
    QDateTime preparedFor_;
    QString preparedKind_;
    SignalPick preparedPick_;
    QTimer earlyStart_;
    bool startedEarly_ = false;     // the prepared bell was started before its second
    bool heardEarly_ = false;       // ... and has already reported its position
    QString earlyError_;            // ... or failed
    qint64 playCalledAt_ = 0;       // wall clock of the last play(), in ms
    QDateTime playCalledClock_;     // the same moment on the program's clock
    bool measuring_ = false;
    std::optional<qint64> heardAt_; // the last bell's first sample on the program's clock, ms
    QList<int> onsetDelays_;        // recent delays from play() to the first sample, ms
    std::unique_ptr<QTemporaryFile> silence_;
    QString warmUpFile_;
    int warmUpPlays_ = 0;           // warm-up plays left; the last one is measured
    Pending pending_;
    QString bellFile_;
    QString outcomeNote_;           // after the journal's outcome: a bell standing in for a voice, a hand bell
    bool bellErrorShown_ = false;
    QTimer bellStall_;              // runs while the bell player plays, restarted by its progress
    // From play() to the first position report (or the end, an error, a stall) the bell player is
    // starting, and is neither stopped nor given another file: GStreamer (Qt 6.4) could deadlock
    // the program there. A request meanwhile waits for the start to be over; the last one counts.
    bool bellStarting_ = false;
    enum class Waiting { Nothing, Play, Stop };
    Waiting waiting_ = Waiting::Nothing;
    bool heardJournalled_ = false;  // the bell's line is written from the player's report
    QString soundOutput_;
    QTimer outputCheck_;
    int musicRun_ = 0;             // bumped by every stop, so queued track changes of a stopped break die
    QString musicFile_;
    QTimer musicFade_;                  // applies the fade envelope while the break music plays
    bool musicFadeInPending_ = false;   // the break's music has not sounded yet
    QDateTime musicStartedAt_;          // the break's music first sounded (the fade-in's start)
    QDateTime nextBellAt_;              // the next bell's second, once it is a few seconds away
    bool musicErrorHandled_ = false;
    bool musicSkipReported_ = false;   // one skipped-track message a break
    bool journalErrorShown_ = false;
};

} // namespace zv
