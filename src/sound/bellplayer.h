#pragma once
// The bell player: rings the bells and voices at their second and journals each one. It starts a
// bell early by the delay its player showed on earlier ones, warms the player up so the first bell
// is on time too, and gives way to hand bells and "Остановить звук".
#include "core/bellengine.h"
#include "core/journal.h"
#include "core/soundchoice.h"
#include "sound/playerinputs.h"
#include "sound/selfhealingplayer.h"

#include <QDateTime>
#include <QTimer>
#include <memory>
#include <optional>

class QAudioDevice;
class QTemporaryFile;

namespace zv {

class Levelling;
class SoundOutputWatch;

class BellPlayer : public QObject {
    Q_OBJECT
public:
    // Warms the player up at once (see warmUp). `output` says whether anybody can hear a bell.
    BellPlayer(const QString &programDir, SecondTimer::Clock clock, SoundOutputWatch &output, QObject *parent = nullptr);
    ~BellPlayer() override;
    void setInputs(PlayerInputs inputs) { in_ = std::move(inputs); }

    // A player that shows no progress for this long after play() or after its last report has
    // stalled: it is replaced, and the journal says what became of its bell.
    static constexpr int kStallMs = 3000;

    // The bell of `kind` at the clock's second, as the engine rings it.
    void playBell(Bell kind);
    // "Подать звонок": plays the sound of `kind` (one of kSoundKinds) now by the current choice and
    // volume, even with "Оповещение" off, and journals it as given by hand.
    void ringByHand(Bell kind);
    // "Остановить звук": the bell or voice stops now, and its line says so.
    void stop();

    // Chooses the file of the bell `kind` due at the whole second `due` and starts it early by
    // the onset delay the player showed on earlier bells, so its sound begins at the second
    // rather than a few hundred milliseconds after it.
    void prepare(Bell kind, const QDateTime &due);
    // The bell prepared is not wanted after all: it does not start ahead of its second, and one
    // already started early stops.
    void unprepare();
    // The second of the bell prepared; invalid while none is.
    QDateTime preparedFor() const { return preparedFor_; }
    // A bell or voice plays, or one prepared is due within a second: nothing else may sound now.
    bool sounding() const;
    // The current head start, in milliseconds: the median of recent onset delays.
    int leadMs() const;
    bool warming() const { return warmUpPlays_ > 0; }
    void setVolume(int volume) { player_.setVolume(volume); }   // 0..1000
    // A line of the journal that is no bell (the clock's trouble), under the scheme in use.
    void journalLine(const QString &kind, const QString &outcome);
    // The player in use now, for watching it.
    const QMediaPlayer *player() const { return player_.player(); }

    // Each bell and voice plays at the gain `levelling` gives its file.
    void setLevelling(Levelling *levelling) { levelling_ = levelling; }

signals:
    // A bell's playback began (its first position report); for the journal and tests.
    void bellStarted(const QString &file);
    // The warm-up is over (measured, cut short by a bell, or failed).
    void warmedUp();
    void bellFailed(const QString &file, const QString &why);
    // The player was told to play this file.
    void bellPlaying(const QString &file);
    void bellEnded(const QString &file);   // played to its end
    // A prepared bell starts ahead of its second: every bell silences the break music.
    void startingEarly();
    // Something to show without waiting for anyone.
    void problem(const QString &text);

private:
    struct Pending {
        JournalEntry entry;
        bool open = false;
    };
    void warmUp();
    void warmUpLater();
    bool busy() const;
    void playWarmUp();
    void nextWarmUpStep();
    void endWarmUp();
    void startEarly();
    void startPlayer();
    void bellHeard();
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void onStateChanged(QMediaPlayer::PlaybackState state);
    void onPositionChanged(qint64 position);
    void onPlayerFailed(const QString &why);
    void onDefaultDevice(const QAudioDevice &device);
    void playBellFile();
    void stopPlayer();
    bool startOver();
    void settle();
    void bellFailedWith(const QString &why);
    QString failedOutcome(const QString &why) const;
    QString caption() const;
    void finishJournal(const QString &outcome, std::optional<int> onsetMs = {});
    void appendJournal(const JournalEntry &entry);
    void ring(Bell kind, const QDateTime &when, const SignalPick &pick, const QString &note);

    SecondTimer::Clock clock_;
    SoundOutputWatch &output_;
    PlayerInputs in_;
    Journal journal_;
    SelfHealingPlayer player_;
    SignalDraw draw_;
    // The bell opened ahead of time.
    QDateTime preparedFor_;
    Bell preparedKind_ = Bell::None;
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
    // From play() to the first position report (or the end, an error, a stall) the player is
    // starting, and is neither stopped nor given another file: GStreamer (Qt 6.4) could deadlock
    // the program there. A request meanwhile waits for the start to be over; the last one counts.
    bool bellStarting_ = false;
    enum class Waiting { Nothing, Play, Stop };
    Waiting waiting_ = Waiting::Nothing;
    bool heardJournalled_ = false;  // the bell's line is written from the player's report
    bool journalErrorShown_ = false;

    Levelling *levelling_ = nullptr;
};

} // namespace zv
