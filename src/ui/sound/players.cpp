#include "ui/sound/players.h"

#include "core/programpaths.h"
#include "core/voicefiles.h"

#include "core/soundoutput.h"
#include "ui/sound/soundoutputs.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QTemporaryFile>
#include <QUrl>
#include <QtEndian>
#include <algorithm>

namespace zv {

QMediaPlayer *newPlayer(QObject *parent)
{
    auto *mp = new QMediaPlayer(parent);
    mp->setAudioOutput(new QAudioOutput(mp));
    return mp;
}

namespace {
// Closes a player from outside its own signal handlers.
void closeLater(QMediaPlayer *mp)
{
    QMetaObject::invokeMethod(mp, [mp] {
        if (mp->playbackState() == QMediaPlayer::StoppedState)
            mp->setSource(QUrl());
    }, Qt::QueuedConnection);
}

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

Players::Players(const QString &programDir, SecondTimer::Clock clock, QObject *parent)
    : QObject(parent), journal(programDir), clock_(std::move(clock))
{
    // The break music: every file under music/.
    playlist.build(listFilesUnder(ProgramPaths(programDir).musicDir(), programDir, [] { QCoreApplication::processEvents(); }));
    musicDelayTimer.setSingleShot(true);
    musicDelayTimer.setTimerType(Qt::PreciseTimer);
    musicDelayTimer.setInterval(10000);
    connect(&musicDelayTimer, &QTimer::timeout, this, &Players::startBreakMusic);
    earlyStart_.setSingleShot(true);
    earlyStart_.setTimerType(Qt::PreciseTimer);
    connect(&earlyStart_, &QTimer::timeout, this, [this] {
        if (!preparedFor_.isValid() || bellPlayerBusy())
            return;
        // Every bell silences the break music, this one a moment before its second.
        stopMusic();
        endWarmUp();
        startedEarly_ = true;
        earlyError_.clear();
        bellFile_ = preparedPick_.file;
        playBellFile();
    });
    musicFade_.setInterval(40);
    connect(&musicFade_, &QTimer::timeout, this, &Players::applyMusicFade);
    bellStall_.setSingleShot(true);
    bellStall_.setInterval(kStallMs);
    connect(&bellStall_, &QTimer::timeout, this, &Players::bellStalled);
    outputCheck_.setInterval(kOutputCheckMs);
    connect(&outputCheck_, &QTimer::timeout, this, &Players::checkSoundOutput);
    outputCheck_.start();
    soundOutput_ = currentSoundOutput();
    newBellPlayer();
    newMusicPlayer();
}

Players::~Players() = default;

// A player that reported an error fails every later file too (Qt 6.4 on GStreamer), and one that
// stalled stays stalled: each gets a fresh player in its place, at the same volume.
QMediaPlayer *Players::replaced(QMediaPlayer *old, OldPlayer how)
{
    const float volume = old ? old->audioOutput()->volume() : 1.0f;
    if (old) {
        old->disconnect(this);
        if (how == OldPlayer::Close) {
            old->deleteLater();
        } else {
            // Should it move on after all, it is not heard.
            old->audioOutput()->setMuted(true);
            old->setParent(nullptr);
        }
    }
    QMediaPlayer *fresh = newPlayer(this);
    fresh->audioOutput()->setVolume(volume);
    return fresh;
}

// A fresh bell player is warmed up like the first.
void Players::newBellPlayer(bool warm, OldPlayer old)
{
    bellStall_.stop();
    bellStarting_ = false;
    warmUpPlays_ = 0;
    bellPlayer = replaced(bellPlayer, old);
    connect(bellPlayer, &QMediaPlayer::mediaStatusChanged, this, &Players::onBellStatusChanged);
    connect(bellPlayer, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { bellError(text); });
    connect(bellPlayer, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState st) {
        if (st == QMediaPlayer::StoppedState) {
            bellStall_.stop();
            startOver();
        }
        if (st == QMediaPlayer::PlayingState && !warming())
            emit bellPlaying(bellPlayer->source().toLocalFile());
    });
    connect(bellPlayer, &QMediaPlayer::positionChanged, this, [this](qint64 pos) {
        if (pos <= 0 || bellPlayer->playbackState() != QMediaPlayer::PlayingState)
            return;
        bellStall_.start();   // it moves on
        if (measuring_) {
            // The player is `pos` into the file now, so its first sample sounded that long ago.
            measuring_ = false;
            const qint64 delay = QDateTime::currentMSecsSinceEpoch() - pos - playCalledAt_;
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
    });
    if (warm)
        QMetaObject::invokeMethod(this, &Players::warmUp, Qt::QueuedConnection);
}

bool Players::bellPlayerBusy() const
{
    return !warming() && bellPlayer->playbackState() != QMediaPlayer::StoppedState;
}

void Players::warmUp()
{
    if (warming() || bellPlayer->playbackState() != QMediaPlayer::StoppedState)
        return;
    // A lesson-start sound as chosen now: its decoder is then loaded too (an mp3 voice warmed up
    // with a WAV still sounded ~70 ms later than the rest).
    warmUpFile_.clear();
    if (in_.choice) {
        SignalDraw any(0);
        warmUpFile_ = pickSignalFile(QStringLiteral("begin"), in_.choice(), any).file;
    }
    if (warmUpFile_.isEmpty() || !unplayable(warmUpFile_).isEmpty()) {
        if (!silence_) {
            silence_ = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("zvonok-silence-XXXXXX.wav")));
            const QByteArray wav = silentWav();
            if (!silence_->open() || silence_->write(wav) != wav.size() || !silence_->flush()) {
                silence_.reset();   // no warm-up: the first bell is only later, not lost
                emit warmedUp();
                return;
            }
        }
        warmUpFile_ = silence_->fileName();
    }
    warmUpPlays_ = 2;
    bellPlayer->audioOutput()->setMuted(true);
    playWarmUp();
}

void Players::playWarmUp()
{
    // Replaying a source without setting it again sounded late or not at all.
    bellPlayer->setSource(QUrl());
    bellPlayer->setSource(QUrl::fromLocalFile(warmUpFile_));
    // The first play pays for starting the pipeline; only the second shows what a bell will see.
    playCalledAt_ = QDateTime::currentMSecsSinceEpoch();
    playCalledClock_ = clock_();
    measuring_ = warmUpPlays_ == 1;
    bellPlayer->play();
    bellStarting_ = true;
    bellStall_.start();
}

// A warm-up play has sounded (or ended): stop it there and play again, or finish.
void Players::nextWarmUpStep()
{
    const int plays = warmUpPlays_;
    QMetaObject::invokeMethod(this, [this, plays] {
        if (warmUpPlays_ != plays)
            return;   // already stepped, or cut short by a bell
        bellPlayer->stop();
        if (--warmUpPlays_ > 0) {
            playWarmUp();
            return;
        }
        bellPlayer->setSource(QUrl());
        bellPlayer->audioOutput()->setMuted(false);
        emit warmedUp();
    }, Qt::QueuedConnection);
}

void Players::endWarmUp()
{
    if (!warming())
        return;
    warmUpPlays_ = 0;
    measuring_ = false;
    stopBellPlayer();
    emit warmedUp();
}

void Players::newMusicPlayer()
{
    musicPlayer = replaced(musicPlayer, OldPlayer::Close);
    connect(musicPlayer, &QMediaPlayer::mediaStatusChanged, this, &Players::onMusicStatusChanged);
    connect(musicPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        if (musicErrorHandled_ || musicFile_.isEmpty())
            return;
        musicErrorHandled_ = true;
        musicFailed(musicFile_, text, true);
    });
    connect(musicPlayer, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState st) {
        if (st == QMediaPlayer::PlayingState)
            emit musicPlaying(musicPlayer->source().toLocalFile());
    });
    connect(musicPlayer, &QMediaPlayer::positionChanged, this, [this](qint64 pos) {
        if (pos <= 0)
            return;
        playlist.started();
        // The fade-in runs from the music's first sound: a player's first start takes a while.
        if (std::exchange(musicFadeInPending_, false)) {
            musicStartedAt_ = clock_();
            emit musicFadingIn();
        }
    });
}

void Players::report(const QString &text)
{
    if (error_)
        error_(text);
}

void Players::setPlayerVolume(QMediaPlayer *mp, int volume)
{
    if (QAudioOutput *out = mp->audioOutput())
        out->setVolume(float(qBound(0, volume, 1000)) / 1000.0f);
}

void Players::stopMusic()
{
    playlist.stopping = 1;
    ++musicRun_;
    musicFade_.stop();
    // Stopping prerolls the file's first moment at the volume of now, and the next start sounded
    // it at that volume for 0.1 s before the fade-in: silence it first.
    setPlayerVolume(musicPlayer, 0);
    musicPlayer->stop();
    musicFile_.clear();
    playlist.stopping = 0;
}

void Players::lookAhead(const std::optional<UpcomingBell> &bell)
{
    if (!bell)
        return;
    // The break music fades out before it, whether or not the bell sounds.
    nextBellAt_ = bell->due;
    if (in_.announce && in_.announce() && in_.choice)
        prepare(bell->kind, bell->due);
}

void Players::prepare(const QString &kind, const QDateTime &due)
{
    // One bell at a time: never cut a bell or voice that is still playing.
    if (preparedFor_ == due || bellPlayerBusy() || !in_.choice)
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
}

int Players::leadMs() const
{
    if (onsetDelays_.isEmpty())
        return 0;
    QList<int> d = onsetDelays_;
    std::sort(d.begin(), d.end());
    return d[d.size() / 2];
}

// Opens bellFile_ afresh and plays it, now or once the bell player's start is over.
void Players::playBellFile()
{
    bellErrorShown_ = false;
    if (bellStarting_) {
        waiting_ = Waiting::Play;
        return;
    }
    waiting_ = Waiting::Nothing;
    bellPlayer->audioOutput()->setMuted(false);   // a warm-up it cut short was muted
    bellPlayer->setSource(QUrl::fromLocalFile(bellFile_));
    startPlayer();
}

// Stops the bell player, now or once its start is over.
void Players::stopBellPlayer()
{
    if (bellStarting_) {
        waiting_ = Waiting::Stop;
        return;
    }
    waiting_ = Waiting::Nothing;
    bellPlayer->stop();
    bellPlayer->audioOutput()->setMuted(warming());
}

// The bell player shows that its start is over: it sounds, ended or failed. True while a request
// waits: what the player does is no longer wanted, and the request goes ahead once this signal of
// the player is handled.
bool Players::startOver()
{
    if (std::exchange(bellStarting_, false) && waiting_ != Waiting::Nothing)
        QMetaObject::invokeMethod(this, &Players::settleBellPlayer, Qt::QueuedConnection);
    return waiting_ != Waiting::Nothing;
}

void Players::settleBellPlayer()
{
    switch (std::exchange(waiting_, Waiting::Nothing)) {
    case Waiting::Play:
        playBellFile();
        break;
    case Waiting::Stop:
        stopBellPlayer();
        closeLater(bellPlayer);
        break;
    case Waiting::Nothing:
        break;
    }
}

// The start a request waited for failed or stalled: a fresh player takes the request.
void Players::takeOverWaitingRequest(OldPlayer old)
{
    newBellPlayer(true, old);
    QMetaObject::invokeMethod(this, &Players::settleBellPlayer, Qt::QueuedConnection);
}

void Players::startPlayer()
{
    setPlayerVolume(bellPlayer, in_.bellVolume ? in_.bellVolume() : 1000);
    playCalledAt_ = QDateTime::currentMSecsSinceEpoch();
    playCalledClock_ = clock_();
    heardAt_.reset();
    measuring_ = true;
    bellPlayer->play();
    bellStarting_ = true;
    bellStall_.start();
}

void Players::bellHeard()
{
    std::optional<int> onset;
    if (heardAt_)
        onset = int(*heardAt_ - pending_.entry.when.toMSecsSinceEpoch());
    // At volume 0, or with no output to play to, the player plays, but nobody hears the bell.
    checkSoundOutput();
    QString outcome = QStringLiteral("звучит");
    if (soundOutput_.isEmpty())
        outcome = noSoundOutputOutcome();
    else if (bellPlayer->audioOutput()->volume() <= 0.0f)
        outcome = QStringLiteral("не слышно: громкость оповещения 0");
    finishJournal(outcome + outcomeNote_, onset);
    heardJournalled_ = true;
    emit bellStarted(bellFile_);
}

void Players::playBell(const QString &kind)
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
        stopBellPlayer();   // started for a bell that did not come after all
    preparedFor_ = {};
    startedEarly_ = false;

    if (early) {
        pending_ = {{second, (in_.caption ? in_.caption() : QString()), kind, pick.file, {}}, true};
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

void Players::ring(const QString &kind, const QDateTime &when, const SignalPick &pick, const QString &note)
{
    const QString file = pick.file;
    pending_ = {{when, (in_.caption ? in_.caption() : QString()), kind, file, {}}, true};
    heardJournalled_ = false;
    bellFile_ = file;
    outcomeNote_ = (pick.missingVoice.isEmpty()
                        ? QString()
                        : QStringLiteral("; звонок вместо голоса %1: %2").arg(pick.missingVoice, pick.why))
        + note;
    bellErrorShown_ = false;
    if (file.isEmpty()) {
        finishJournal(QStringLiteral("нет файла: папка голоса пуста или ничего не выбрано") + note);
        return;
    }
    if (const QString why = unplayable(file); !why.isEmpty()) {
        bellError(why);
        return;
    }
    endWarmUp();
    playBellFile();
}

void Players::ringByHand(const QString &kind)
{
    if (soundKindIndex(kind) < 0 || !in_.choice)
        return;
    finishJournal(QStringLiteral("не подтверждено плеером"));
    musicDelayTimer.stop();
    stopMusic();
    if (startedEarly_) {
        // A bell started ahead of its second gives way; at its second it rings afresh.
        preparedFor_ = {};
        startedEarly_ = false;
    }
    if (!warming() && bellPlayer->playbackState() != QMediaPlayer::StoppedState)
        stopBellPlayer();
    ring(kind, clock_(), pickSignalFile(kind, in_.choice(), draw_), byHandNote());
}

void Players::stopSound()
{
    musicDelayTimer.stop();
    stopMusic();
    finishJournal(QStringLiteral("остановлен вручную"));
    if (!warming() && bellPlayer->playbackState() != QMediaPlayer::StoppedState) {
        if (startedEarly_) {
            // Stopped before its second: the bell is still due and rings afresh then.
            preparedFor_ = {};
            startedEarly_ = false;
        }
        stopBellPlayer();
        closeLater(bellPlayer);
    }
    emit soundStopped();
}

void Players::bellError(const QString &why)
{
    if (waiting_ != Waiting::Nothing) {
        // What failed was no longer wanted.
        takeOverWaitingRequest(OldPlayer::Close);
        return;
    }
    if (warming()) {
        giveUpWarmUp(OldPlayer::Close);
        return;
    }
    if (bellErrorShown_ || bellFile_.isEmpty())
        return;
    bellErrorShown_ = true;
    bellFailedWith(why, OldPlayer::Close);
}

// The warm-up is silent; only the bells say what went wrong.
void Players::giveUpWarmUp(OldPlayer old)
{
    newBellPlayer(false, old);
    emit warmedUp();
}

void Players::bellStalled()
{
    if (waiting_ != Waiting::Nothing) {
        takeOverWaitingRequest(OldPlayer::Abandon);
        return;
    }
    if (warming()) {
        giveUpWarmUp(OldPlayer::Abandon);
        return;
    }
    bellFailedWith(QStringLiteral("плеер не отвечал %1 с").arg(kStallMs / 1000), OldPlayer::Abandon);
}

// A fresh player takes the failed one's place; the bell is journalled as it went.
void Players::bellFailedWith(const QString &why, OldPlayer old)
{
    checkSoundOutput();
    if (startedEarly_ && !pending_.open)
        earlyError_ = why;   // told to the journal when the bell's second comes
    else
        preparedFor_ = {};
    newBellPlayer(true, old);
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
    emit bellFailed(bellFile_, why);
    // Without an output every bell fails; the tray already says why nobody hears them.
    if (!soundOutput_.isEmpty())
        report((brokeOff ? QStringLiteral("Звонок прерван: %1\n%2") : QStringLiteral("Звонок не прозвучал: %1\n%2"))
                   .arg(bellFile_, why));
}

// The journal's outcome of a bell its player could not play, by the output as last checked.
QString Players::failedOutcome(const QString &why) const
{
    return (soundOutput_.isEmpty() ? noSoundOutputOutcome() : QStringLiteral("не звучит: ") + why) + outcomeNote_;
}

void Players::finishJournal(const QString &outcome, std::optional<int> onsetMs)
{
    if (!pending_.open)
        return;
    pending_.open = false;
    pending_.entry.outcome = outcome;
    pending_.entry.onsetMs = onsetMs;
    appendJournal(pending_.entry);
}

void Players::appendJournal(const JournalEntry &entry)
{
    const QString err = journal.append(entry);
    // The journal never holds up a bell; its trouble is told once a run.
    if (!err.isEmpty() && !journalErrorShown_) {
        journalErrorShown_ = true;
        report(err);
    }
}

void Players::checkSoundOutput()
{
    // The players follow the system's default output: one that came or went, or another chosen.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    for (QMediaPlayer *mp : {bellPlayer, musicPlayer})
        if (mp->audioOutput()->device() != device && !(mp == bellPlayer && bellStarting_))
            mp->audioOutput()->setDevice(device);
    const QString output = currentSoundOutput();
    if (output == soundOutput_)
        return;
    soundOutput_ = output;
    emit soundOutputChanged(output);
}

void Players::onBellStatusChanged(QMediaPlayer::MediaStatus status)
{
    if ((status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) && startOver())
        return;
    if (warming()) {
        if (status == QMediaPlayer::EndOfMedia) {
            nextWarmUpStep();
        } else if (status == QMediaPlayer::InvalidMedia) {
            bellError(bellPlayer->errorString());
        }
        return;
    }
    if (status == QMediaPlayer::EndOfMedia) {
        if (pending_.open)
            bellHeard();
        emit bellEnded(bellPlayer->source().toLocalFile());
        // Each bell opens its file afresh.
        closeLater(bellPlayer);
    } else if (status == QMediaPlayer::InvalidMedia) {
        bellError(bellPlayer->errorString().isEmpty() ? QStringLiteral("файл не воспроизводится") : bellPlayer->errorString());
    }
}
void Players::startBreakMusic()
{
    musicDelayTimer.stop();
    if (playlist.stopping == 0 && in_.musicOn && in_.musicOn() && playlist.trackCount > 0) {
        playlist.newBreak();
        musicSkipReported_ = false;
        musicFadeInPending_ = true;
        musicFade_.start();
        startNextTrack(musicRun_);
    }
}

void Players::startNextTrack(int run)
{
    if (run != musicRun_ || playlist.stopping != 0)
        return;
    // A bell due in a moment would cut the track anyway, and opening one (a broken file costs the
    // player ~0.15 s of this thread) must not hold the bell up: the music rests until the bell.
    if (preparedFor_.isValid() && clock_() < preparedFor_.addSecs(1))
        return;
    const QString file = playlist.startNext();
    if (file.isEmpty())
        return;
    musicFile_ = file;
    musicErrorHandled_ = false;
    if (const QString why = unplayable(file); !why.isEmpty()) {
        musicErrorHandled_ = true;
        musicFailed(file, why, false);
        return;
    }
    // Before the source: opening it prerolls its first moment at the volume of then.
    applyMusicFade();
    musicPlayer->setSource(QUrl::fromLocalFile(file));
    musicPlayer->play();
}

void Players::applyMusicFade()
{
    const QDateTime now = clock_();
    std::optional<qint64> toBell;
    // The bell's sound starts early by the lead; a bell already past no longer counts.
    if (nextBellAt_.isValid() && now < nextBellAt_.addSecs(1))
        toBell = now.msecsTo(nextBellAt_) - leadMs();
    const int volume = in_.musicVolume ? in_.musicVolume() : 1000;
    setPlayerVolume(musicPlayer, musicFadeVolume(volume, musicFadeInPending_ ? 0 : musicStartedAt_.msecsTo(now), toBell));
}

void Players::onMusicStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::EndOfMedia && playlist.stopping == 0 && !musicFile_.isEmpty()) {
        const int run = musicRun_;
        QMetaObject::invokeMethod(this, [this, run] { startNextTrack(run); }, Qt::QueuedConnection);
    } else if (status == QMediaPlayer::InvalidMedia && !musicErrorHandled_ && !musicFile_.isEmpty()) {
        musicErrorHandled_ = true;
        musicFailed(musicFile_, musicPlayer->errorString(), true);
    }
}

void Players::musicFailed(const QString &file, const QString &why, bool reachedPlayer)
{
    const int run = musicRun_;
    if (reachedPlayer)
        newMusicPlayer();
    if (playlist.failed()) {
        if (!std::exchange(musicSkipReported_, true))
            report(QStringLiteral("Музыкальный файл пропущен: %1\n%2").arg(file, why));
        QMetaObject::invokeMethod(this, [this, run] { startNextTrack(run); }, Qt::QueuedConnection);
    } else {
        musicFile_.clear();
        report(QStringLiteral("Музыка на этой перемене не играет: файлы папки music не воспроизводятся (%1 подряд).")
                   .arg(qMin(playlist.trackCount, MusicPlaylist::kFailuresInARow)));
    }
}

} // namespace zv
