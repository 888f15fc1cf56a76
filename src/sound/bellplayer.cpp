#include "sound/bellplayer.h"

#include "core/soundoutput.h"
#include "core/logging.h"
#include "sound/levelling.h"
#include "sound/soundoutputs.h"

#include <QAudioDevice>
#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>

namespace zv {

namespace {
// One second of silence as a 16-bit mono WAV: long enough for a position report before its end.
// The warm-up falls back on it when there is no bell file to warm up with.
QByteArray silentWav()
{
    constexpr quint32 rate = 44100, bytes = rate * 2;
    QByteArray h("RIFF");
    const auto u32 = [&h](quint32 v) { char b[4]; qToLittleEndian(v, b); h.append(b, 4); };
    const auto u16 = [&h](quint16 v) { char b[2]; qToLittleEndian(v, b); h.append(b, 2); };
    u32(36 + bytes);
    h += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    h += "data";
    u32(bytes);
    return h + QByteArray(bytes, '\0');
}
} // namespace

BellPlayer::BellPlayer(const QString &programDir, SecondTimer::Clock clock, SoundOutputWatch &output, QObject *parent)
    : QObject(parent), clock_(std::move(clock)), output_(output), journal_(programDir),
      player_(QStringLiteral("bell"), kStallMs)
{
    earlyStart_.setSingleShot(true);
    earlyStart_.setTimerType(Qt::PreciseTimer);
    connect(&earlyStart_, &QTimer::timeout, this, &BellPlayer::startEarly);
    connect(&player_, &SelfHealingPlayer::mediaStatusChanged, this, &BellPlayer::onStatusChanged);
    connect(&player_, &SelfHealingPlayer::playbackStateChanged, this, &BellPlayer::onStateChanged);
    connect(&player_, &SelfHealingPlayer::positionChanged, this, &BellPlayer::onPositionChanged);
    connect(&player_, &SelfHealingPlayer::failed, this, &BellPlayer::onPlayerFailed);
    connect(&output_, &SoundOutputWatch::defaultDevice, this, &BellPlayer::onDefaultDevice);
    warmUpLater();
}

BellPlayer::~BellPlayer() = default;

// A fresh player is warmed up like the first.
void BellPlayer::warmUpLater()
{
    QMetaObject::invokeMethod(this, &BellPlayer::warmUp, Qt::QueuedConnection);
}

void BellPlayer::onStateChanged(QMediaPlayer::PlaybackState state)
{
    if (state == QMediaPlayer::StoppedState)
        startOver();
    if (state == QMediaPlayer::PlayingState && !warming())
        emit bellPlaying(player_.file());
}

void BellPlayer::onPositionChanged(qint64 position)
{
    if (position <= 0 || player_.playbackState() != QMediaPlayer::PlayingState)
        return;
    if (measuring_) {
        // The player is `position` into the file now, so its first sample sounded that long ago.
        measuring_ = false;
        const qint64 delay = QDateTime::currentMSecsSinceEpoch() - position - playCalledAt_;
        onsetDelays_.append(int(qBound(qint64(0), delay, qint64(1000))));
        if (onsetDelays_.size() > 9)
            onsetDelays_.removeFirst();
        heardAt_ = playCalledClock_.toMSecsSinceEpoch() + delay;
    }
    if (startOver())
        return;
    if (warming()) {
        nextWarmUpStep();
        return;
    }
    if (startedEarly_ && !pending_.open)
        heardEarly_ = true;
    if (pending_.open)
        bellHeard();
}

bool BellPlayer::busy() const
{
    return !warming() && player_.playbackState() != QMediaPlayer::StoppedState;
}

bool BellPlayer::sounding() const
{
    return busy() || (preparedFor_.isValid() && clock_() < preparedFor_.addSecs(1));
}

// Starts the lesson-start sound (or, without one, a silent file) twice on the muted player, each
// time only until it sounds, and keeps the second onset delay: the first bell after start-up (or
// after the player is replaced) then starts early like the rest instead of paying for the
// pipeline's first start. A bell that comes meanwhile cuts it short.
void BellPlayer::warmUp()
{
    if (warming() || player_.playbackState() != QMediaPlayer::StoppedState)
        return;
    // A lesson-start sound as chosen now: its decoder is then loaded too (an mp3 voice warmed up
    // with a WAV still sounded ~70 ms later than the rest).
    warmUpFile_.clear();
    if (in_.choice) {
        SignalDraw any(0);
        warmUpFile_ = pickSignalFile(Bell::Begin, in_.choice(), any).file;
    }
    if (warmUpFile_.isEmpty() || !unplayable(warmUpFile_).isEmpty()) {
        if (!silence_) {
            silence_ = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("zvonok-silence-XXXXXX.wav")));
            const QByteArray wav = silentWav();
            if (!silence_->open() || silence_->write(wav) != wav.size() || !silence_->flush()) {
                silence_.reset();   // no warm-up: the first bell is only later, not lost
                qCDebug(lcSound) << "no warm-up: no file to warm up with";
                emit warmedUp();
                return;
            }
        }
        warmUpFile_ = silence_->fileName();
    }
    qCDebug(lcSound).noquote() << "warming up the bell player with" << warmUpFile_;
    warmUpPlays_ = 2;
    player_.setMuted(true);
    playWarmUp();
}

void BellPlayer::playWarmUp()
{
    // Replaying a source without setting it again sounded late or not at all.
    player_.setFile({});
    player_.setFile(warmUpFile_);
    // The first play pays for starting the pipeline; only the second shows what a bell will see.
    playCalledAt_ = QDateTime::currentMSecsSinceEpoch();
    playCalledClock_ = clock_();
    measuring_ = warmUpPlays_ == 1;
    player_.play();
    bellStarting_ = true;
}

// A warm-up play has sounded (or ended): stop it there and play again, or finish.
void BellPlayer::nextWarmUpStep()
{
    const int plays = warmUpPlays_;
    QMetaObject::invokeMethod(this, [this, plays] {
        if (warmUpPlays_ != plays)
            return;   // already stepped, or cut short by a bell
        player_.stop();
        if (--warmUpPlays_ > 0) {
            playWarmUp();
            return;
        }
        player_.setFile({});
        player_.setMuted(false);
        qCDebug(lcSound) << "bell player warmed up: bells start" << leadMs() << "ms early";
        emit warmedUp();
    }, Qt::QueuedConnection);
}

void BellPlayer::endWarmUp()
{
    if (!warming())
        return;
    warmUpPlays_ = 0;
    measuring_ = false;
    stopPlayer();
    emit warmedUp();
}

void BellPlayer::prepare(Bell kind, const QDateTime &due)
{
    // One bell at a time: never cut a bell or voice that is still playing.
    if (preparedFor_ == due || busy() || !in_.choice)
        return;
    const SignalPick pick = pickSignalFile(kind, in_.choice(), draw_);
    if (pick.file.isEmpty() || !unplayable(pick.file).isEmpty())
        return;   // the bell itself reports it
    preparedFor_ = due;
    preparedKind_ = kind;
    preparedPick_ = pick;
    startedEarly_ = heardEarly_ = false;
    // The file is opened only when it starts: a player left open and paused for a few seconds
    // here sounded that much later than it was told to play.
    const int lead = leadMs();
    const qint64 toStart = clock_().msecsTo(due) - lead;
    if (lead > 0 && toStart > 0)
        earlyStart_.start(int(toStart));
    qCDebug(lcSound).noquote() << "prepared" << bellName(kind) << "due" << due.toString(Qt::ISODate) << pick.file << "starting"
                               << lead << "ms early";
}

void BellPlayer::unprepare()
{
    earlyStart_.stop();
    if (std::exchange(startedEarly_, false))
        stopPlayer();
    preparedFor_ = {};
}

void BellPlayer::startEarly()
{
    if (!preparedFor_.isValid() || busy())
        return;
    // Every bell silences the break music, this one a moment before its second.
    emit startingEarly();
    endWarmUp();
    startedEarly_ = true;
    earlyError_.clear();
    bellFile_ = preparedPick_.file;
    playBellFile();
}

int BellPlayer::leadMs() const
{
    if (onsetDelays_.isEmpty())
        return 0;
    QList<int> d = onsetDelays_;
    std::sort(d.begin(), d.end());
    return d[d.size() / 2];
}

// Opens bellFile_ afresh and plays it, now or once the player's start is over.
void BellPlayer::playBellFile()
{
    bellErrorShown_ = false;
    if (bellStarting_) {
        waiting_ = Waiting::Play;
        return;
    }
    waiting_ = Waiting::Nothing;
    player_.setMuted(false);   // a warm-up it cut short was muted
    if (levelling_)
        player_.setGainDb(levelling_->gainDb(bellFile_, SoundRole::Bell, in_.levelling && in_.levelling()));
    player_.setFile(bellFile_);
    startPlayer();
}

// Stops the player, now or once its start is over.
void BellPlayer::stopPlayer()
{
    if (bellStarting_) {
        waiting_ = Waiting::Stop;
        return;
    }
    waiting_ = Waiting::Nothing;
    player_.stop();
    player_.setMuted(warming());
}

// The player shows that its start is over: it sounds, ended or failed. True while a request
// waits: what the player does is no longer wanted, and the request goes ahead once this signal of
// the player is handled.
bool BellPlayer::startOver()
{
    if (std::exchange(bellStarting_, false) && waiting_ != Waiting::Nothing)
        QMetaObject::invokeMethod(this, &BellPlayer::settle, Qt::QueuedConnection);
    return waiting_ != Waiting::Nothing;
}

void BellPlayer::settle()
{
    switch (std::exchange(waiting_, Waiting::Nothing)) {
    case Waiting::Play:
        playBellFile();
        break;
    case Waiting::Stop:
        stopPlayer();
        player_.closeLater();
        break;
    case Waiting::Nothing:
        break;
    }
}

void BellPlayer::startPlayer()
{
    player_.setVolume(in_.bellVolume ? in_.bellVolume() : 1000);
    playCalledAt_ = QDateTime::currentMSecsSinceEpoch();
    playCalledClock_ = clock_();
    heardAt_.reset();
    measuring_ = true;
    player_.play();
    bellStarting_ = true;
}

void BellPlayer::bellHeard()
{
    std::optional<int> onset;
    if (heardAt_)
        onset = int(*heardAt_ - pending_.entry.when.toMSecsSinceEpoch());
    // At volume 0, or with no output to play to, the player plays, but nobody hears the bell.
    output_.check();
    QString outcome = QStringLiteral("звучит");
    if (output_.output().isEmpty())
        outcome = noSoundOutputOutcome();
    else if (player_.volume() <= 0.0f)
        outcome = QStringLiteral("не слышно: громкость оповещения 0");
    finishJournal(outcome + outcomeNote_, onset);
    heardJournalled_ = true;
    if (onset)
        qCInfo(lcSound).noquote() << "bell" << pending_.entry.kind << bellFile_ << "-" << outcome + outcomeNote_ << "- onset"
                                  << *onset << "ms";
    else
        qCInfo(lcSound).noquote() << "bell" << pending_.entry.kind << bellFile_ << "-" << outcome + outcomeNote_;
    emit bellStarted(bellFile_);
}

void BellPlayer::playBell(Bell kind)
{
    finishJournal(QStringLiteral("не подтверждено плеером"));
    // Cut through the instant, as the engine cuts the bell's second: setting the wall time again
    // could pick the other pass of the repeated autumn hour.
    const QDateTime second = QDateTime::fromSecsSinceEpoch(clock_().toSecsSinceEpoch());

    SignalPick pick;
    const bool prepared = preparedFor_ == second && preparedKind_ == kind;
    if (prepared)
        pick = preparedPick_;
    else if (in_.choice)
        pick = pickSignalFile(kind, in_.choice(), draw_);
    earlyStart_.stop();
    const bool early = prepared && startedEarly_;
    if (startedEarly_ && !prepared)
        stopPlayer();   // started for a bell that did not come after all
    preparedFor_ = {};
    startedEarly_ = false;

    if (early) {
        pending_ = {{second, caption(), bellName(kind), pick.file, {}}, true};
        heardJournalled_ = false;
        bellFile_ = pick.file;
        outcomeNote_ = pick.missingVoice.isEmpty()
            ? QString()
            : QStringLiteral("; звонок вместо голоса %1: %2").arg(pick.missingVoice, pick.why);
        // Already sounding (or about to): only the journal is left to do.
        if (!earlyError_.isEmpty())
            finishJournal(failedOutcome(std::exchange(earlyError_, QString())));
        else if (std::exchange(heardEarly_, false))
            bellHeard();
        return;
    }
    ring(kind, second, pick, {});
}

void BellPlayer::ring(Bell kind, const QDateTime &when, const SignalPick &pick, const QString &note)
{
    const QString file = pick.file;
    pending_ = {{when, caption(), bellName(kind), file, {}}, true};
    heardJournalled_ = false;
    bellFile_ = file;
    outcomeNote_ = (pick.missingVoice.isEmpty()
                        ? QString()
                        : QStringLiteral("; звонок вместо голоса %1: %2").arg(pick.missingVoice, pick.why))
        + note;
    bellErrorShown_ = false;
    if (file.isEmpty()) {
        qCWarning(lcSound).noquote() << "bell" << bellName(kind) << "has no file: the voice folder is empty or nothing is chosen";
        finishJournal(QStringLiteral("нет файла: папка голоса пуста или ничего не выбрано") + note);
        return;
    }
    if (const QString why = unplayable(file); !why.isEmpty()) {
        // Nothing reaches the player, and a bell still waiting for its start is not wanted now.
        if (waiting_ == Waiting::Play)
            waiting_ = Waiting::Stop;
        bellErrorShown_ = true;
        bellFailedWith(why);
        return;
    }
    endWarmUp();
    playBellFile();
}

void BellPlayer::ringByHand(Bell kind)
{
    finishJournal(QStringLiteral("не подтверждено плеером"));
    if (startedEarly_) {
        // A bell started ahead of its second gives way; at its second it rings afresh.
        preparedFor_ = {};
        startedEarly_ = false;
    }
    if (!warming() && player_.playbackState() != QMediaPlayer::StoppedState)
        stopPlayer();
    qCInfo(lcSound).noquote() << "bell" << bellName(kind) << "given by hand";
    ring(kind, clock_(), pickSignalFile(kind, in_.choice(), draw_), byHandNote());
}

void BellPlayer::stop()
{
    finishJournal(QStringLiteral("остановлен вручную"));
    if (!warming() && player_.playbackState() != QMediaPlayer::StoppedState) {
        if (startedEarly_) {
            // Stopped before its second: the bell is still due and rings afresh then.
            preparedFor_ = {};
            startedEarly_ = false;
        }
        qCInfo(lcSound) << "bell stopped by hand";
        stopPlayer();
        player_.closeLater();
    }
}

// The player failed or stalled, and a fresh one stands in its place.
void BellPlayer::onPlayerFailed(const QString &why)
{
    bellStarting_ = false;
    const bool wasWarming = std::exchange(warmUpPlays_, 0) > 0;
    if (waiting_ != Waiting::Nothing) {
        // What failed was no longer wanted: the fresh player takes the request.
        warmUpLater();
        QMetaObject::invokeMethod(this, &BellPlayer::settle, Qt::QueuedConnection);
        return;
    }
    if (wasWarming) {
        // The warm-up is silent; only the bells say what went wrong.
        emit warmedUp();
        return;
    }
    warmUpLater();
    if (bellErrorShown_ || bellFile_.isEmpty())
        return;
    bellErrorShown_ = true;
    bellFailedWith(why);
}

// The bell is journalled as it went.
void BellPlayer::bellFailedWith(const QString &why)
{
    output_.check();
    if (startedEarly_ && !pending_.open)
        earlyError_ = why;   // told to the journal when the bell's second comes
    else
        preparedFor_ = {};
    bool brokeOff = false;
    if (pending_.open) {
        finishJournal(failedOutcome(why));
    } else if (std::exchange(heardJournalled_, false)) {
        // Its line already says it sounded: a second line says how it ended.
        brokeOff = true;
        JournalEntry entry = pending_.entry;
        entry.outcome = QStringLiteral("прерван: ") + why;
        entry.onsetMs.reset();
        appendJournal(entry);
    }
    qCWarning(lcSound).noquote() << (brokeOff ? "bell broke off:" : "bell did not sound:") << bellFile_ << "-" << why;
    emit bellFailed(bellFile_, why);
    // Without an output every bell fails; the tray already says why nobody hears them.
    if (!output_.output().isEmpty())
        emit problem((brokeOff ? QStringLiteral("Звонок прерван: %1\n%2") : QStringLiteral("Звонок не прозвучал: %1\n%2"))
                         .arg(bellFile_, why));
}

// The journal's outcome of a bell its player could not play, by the output as last checked.
QString BellPlayer::failedOutcome(const QString &why) const
{
    return (output_.output().isEmpty() ? noSoundOutputOutcome() : QStringLiteral("не звучит: ") + why) + outcomeNote_;
}

QString BellPlayer::caption() const
{
    return in_.schemeCaption ? in_.schemeCaption() : QString();
}

void BellPlayer::finishJournal(const QString &outcome, std::optional<int> onsetMs)
{
    if (!pending_.open)
        return;
    pending_.open = false;
    pending_.entry.outcome = outcome;
    pending_.entry.onsetMs = onsetMs;
    appendJournal(pending_.entry);
}

void BellPlayer::journalLine(const QString &kind, const QString &outcome)
{
    appendJournal({clock_(), caption(), kind, {}, outcome});
}

void BellPlayer::appendJournal(const JournalEntry &entry)
{
    const QString err = journal_.append(entry);
    // The journal never holds up a bell; its trouble is told once a run.
    if (!err.isEmpty() && !journalErrorShown_) {
        journalErrorShown_ = true;
        qCWarning(lcSound).noquote() << "journal:" << err;
        emit problem(err);
    }
}

// The player follows the system's default output, but not while it starts.
void BellPlayer::onDefaultDevice(const QAudioDevice &device)
{
    if (!bellStarting_)
        player_.followDevice(device);
}

void BellPlayer::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::EndOfMedia && startOver())
        return;
    if (warming()) {
        if (status == QMediaPlayer::EndOfMedia)
            nextWarmUpStep();
        return;
    }
    if (status == QMediaPlayer::EndOfMedia) {
        if (pending_.open)
            bellHeard();
        emit bellEnded(player_.file());
        // Each bell opens its file afresh.
        player_.closeLater();
    }
}

} // namespace zv
