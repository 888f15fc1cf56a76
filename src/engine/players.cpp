/*
 * Plays bells and break music on two separate players and journals each bell. lookAhead() searches
 * the coming seconds for a bell, prepare() chooses its file and may arm earlyStart_, and
 * PlaySignal() either adopts the sound already started or starts one itself. The journal entry
 * stays open until the first sign of sound, an error, the end of the file or the next bell closes
 * it. Music goes from track to track through startNextTrack() until StopMusic() ends the run.
 */
#include "engine/players.h"

#include "engine/tick.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

namespace zv {

QMediaPlayer *newPlayer(QObject *parent)
{
    // The output is a child of its player, so deleting a player takes its output along and a
    // replacement gets a new one.
    auto *mp = new QMediaPlayer(parent);
    mp->setAudioOutput(new QAudioOutput(mp));
    return mp;
}

QString unplayable(const QString &file)
{
    // An empty answer means the file can be handed to a player. The contents are not looked at, so
    // a damaged file shows up only as a player error.
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("файл не найден");
    // A folder, a FIFO or a device would stall or fail inside the player.
    if (!info.isFile())
        return QStringLiteral("это не обычный файл");
    if (!info.isReadable())
        return QStringLiteral("нет доступа к файлу");
    return {};
}

namespace {
// Closes a player from outside its own signal handlers.
void closeLater(QMediaPlayer *mp)
{
    // The call runs later from the event loop, so the state is checked again: a bell started in
    // the meantime keeps its source. With mp as the context object, the call is dropped if the
    // player is deleted first.
    QMetaObject::invokeMethod(mp, [mp] {
        if (mp->playbackState() == QMediaPlayer::StoppedState)
            mp->setSource(QUrl());
    }, Qt::QueuedConnection);
}
} // namespace

Players::Players(Shared &shared, SecondTimer::Clock clock, QObject *parent)
    : QObject(parent), journal(shared.programDir), s_(shared), clock_(std::move(clock))
{
    Timer1.setSingleShot(true);
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(10000);
    connect(&Timer1, &QTimer::timeout, this, &Players::Timer1Timer);
    earlyStart_.setSingleShot(true);
    earlyStart_.setTimerType(Qt::PreciseTimer);
    connect(&earlyStart_, &QTimer::timeout, this, [this] {
        if (!preparedFor_.isValid() || MediaPlayer1->playbackState() != QMediaPlayer::StoppedState)
            return;
        // Every bell silences the break music, this one a moment before its second.
        StopMusic();
        // These fields are set before the player is touched, because setSource() or play() may
        // report an error at once and bellError() uses them to recognise an early start.
        startedEarly_ = true;
        earlyError_.clear();
        bellFile_ = preparedFile_;
        bellErrorShown_ = false;
        MediaPlayer1->setSource(QUrl::fromLocalFile(preparedFile_));
        startPlayer();
    });
    newBellPlayer();
    newMusicPlayer();
}

// A player that reported an error fails every later file too (Qt 6.4 on GStreamer), so each
// error gets a fresh player.
void Players::newBellPlayer()
{
    // The old player may live on until the event loop deletes it, so it is disconnected first; its
    // late signals would otherwise run handlers that read the new MediaPlayer1. deleteLater() is
    // needed because this can be called from the old player's own error signal.
    if (MediaPlayer1) {
        MediaPlayer1->disconnect(this);
        MediaPlayer1->deleteLater();
    }
    MediaPlayer1 = newPlayer(this);
    connect(MediaPlayer1, &QMediaPlayer::mediaStatusChanged, this, &Players::MediaPlayer1Notify);
    connect(MediaPlayer1, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { bellError(text); });
    connect(MediaPlayer1, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState st) {
        if (st == QMediaPlayer::PlayingState)
            emit bellPlaying(MediaPlayer1->source().toLocalFile());
    });
    connect(MediaPlayer1, &QMediaPlayer::positionChanged, this, [this](qint64 pos) {
        if (pos <= 0 || MediaPlayer1->playbackState() != QMediaPlayer::PlayingState)
            return;
        if (measuring_) {
            // The player is `pos` into the file now, so its first sample sounded that long ago.
            measuring_ = false;
            // With play() called at 1000 ms and position 100 reported at 1250 ms, the sound began
            // at 1150 ms, a delay of 150 ms.
            const qint64 delay = QDateTime::currentMSecsSinceEpoch() - pos - playCalledAt_;
            // Each sample is held within 0 to 1000 ms, so a clock change or a long stall cannot
            // give a negative or huge lead. The nine newest samples are kept.
            onsetDelays_.append(int(qBound(qint64(0), delay, qint64(1000))));
            if (onsetDelays_.size() > 9)
                onsetDelays_.removeFirst();
        }
        // The sound began before PlaySignal() opened the journal entry, so this is remembered for
        // it to confirm later.
        if (startedEarly_ && !pending_.open)
            heardEarly_ = true;
        if (pending_.open) {
            finishJournal(QStringLiteral("звучит"));
            emit bellStarted(bellFile_);
        }
    });
}

void Players::newMusicPlayer()
{
    // A new output starts at full volume, so the old level is carried over to the replacement.
    const float volume = MediaPlayer2 ? MediaPlayer2->audioOutput()->volume() : 1.0f;
    if (MediaPlayer2) {
        MediaPlayer2->disconnect(this);
        MediaPlayer2->deleteLater();
    }
    MediaPlayer2 = newPlayer(this);
    MediaPlayer2->audioOutput()->setVolume(volume);
    connect(MediaPlayer2, &QMediaPlayer::mediaStatusChanged, this, &Players::MediaPlayer2Notify);
    connect(MediaPlayer2, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        if (musicErrorHandled_ || musicFile_.isEmpty())
            return;
        musicErrorHandled_ = true;
        musicFailed(musicFile_, text, true);
    });
    connect(MediaPlayer2, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState st) {
        if (st == QMediaPlayer::PlayingState)
            emit musicPlaying(MediaPlayer2->source().toLocalFile());
    });
    connect(MediaPlayer2, &QMediaPlayer::positionChanged, this, [this](qint64 pos) {
        if (pos > 0)
            playlist.started();
    });
}

void Players::report(const QString &text)
{
    if (error_)
        error_(text);
}

void Players::SetMPVolume(QMediaPlayer *mp, int volume)
{
    // Volumes run from 0 to 1000 and are scaled to the output's 0 to 1, so 250 becomes 0.25;
    // values outside the range are clamped.
    if (QAudioOutput *out = mp->audioOutput())
        out->setVolume(float(qBound(0, volume, 1000)) / 1000.0f);
}

void Players::StopMusic()
{
    // The flag is up while stop() runs, so a signal raised inside it cannot start another track.
    // Raising musicRun_ handles calls already queued: they carry the old number, and
    // startNextTrack() drops them.
    playlist.mus_pl2_stop = 1;
    ++musicRun_;
    MediaPlayer2->stop();
    musicFile_.clear();
    playlist.mus_pl2_stop = 0;
}

void Players::lookAhead(const QDateTime &now)
{
    if (!s_.schemeInUse() || !in_.announce || !in_.announce() || !in_.choice)
        return;
    QDateTime second = now;
    // Milliseconds are cut off so that the due time can equal the whole second PlaySignal()
    // computes. At 08:29:57.400 the first second examined is 08:29:58.
    second.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const TickTexts texts{s_.caption(), s_.zakonch.zakonch1, s_.zakonch.zakonch3, s_.nul_ur};
    for (int k = 1; k <= kPrepareSeconds; ++k) {
        const QDateTime t = second.addSecs(k);
        // Weekday and second both come from t, so a look ahead across midnight uses the next day's
        // bells.
        const SecondOutcome o = evaluateSecond(s_.zvon, t.date().dayOfWeek(), t.time().msecsSinceStartOfDay() / 1000, texts, false);
        if (o.bell == Bell::None)
            continue;
        prepare(bellKind(o.bell), t);
        return;
    }
}

// The same bell can be found in several successive seconds. The check on preparedFor_ keeps the
// first choice, since a repeat would choose the file anew and restart the timer.
void Players::prepare(const QString &kind, const QDateTime &due)
{
    // One bell at a time: never cut a bell or voice that is still playing.
    if (preparedFor_ == due || MediaPlayer1->playbackState() != QMediaPlayer::StoppedState || !in_.choice)
        return;
    const QString file = chooseSignalFile(kind, in_.choice(), draw_);
    if (file.isEmpty() || !unplayable(file).isEmpty())
        return;   // the bell itself reports it
    preparedFor_ = due;
    preparedKind_ = kind;
    preparedFile_ = file;
    startedEarly_ = heardEarly_ = false;
    // The file is opened only when it starts: a player left open and paused for a few seconds
    // here sounded that much later than it was told to play.
    const int lead = leadMs();
    // For a bell 3000 ms away and a lead of 150 ms the timer runs 2850 ms. With no delay measured
    // yet, or too little time left, nothing is armed and PlaySignal() starts the file.
    const qint64 toStart = clock_().msecsTo(due) - lead;
    if (lead > 0 && toStart > 0)
        earlyStart_.start(int(toStart));
}

int Players::leadMs() const
{
    if (onsetDelays_.isEmpty())
        return 0;
    // The median is taken from a sorted copy, because onsetDelays_ must stay in order of arrival
    // for its oldest entry to be dropped. Delays of 120, 900 and 150 give 150, so one slow start
    // does not shift the lead; an even number of samples gives the upper of the two middle ones.
    QList<int> d = onsetDelays_;
    std::sort(d.begin(), d.end());
    return d[d.size() / 2];
}

void Players::startPlayer()
{
    SetMPVolume(MediaPlayer1, in_.bellVolume ? in_.bellVolume() : 1000);
    // Taken just before play() and from the system clock, not clock_, because the position handler
    // subtracts it from the system time.
    playCalledAt_ = QDateTime::currentMSecsSinceEpoch();
    measuring_ = true;
    MediaPlayer1->play();
}

void Players::PlaySignal(const QString &kind)
{
    // An entry still open from the previous bell is closed here, since pending_ is overwritten
    // below and its record would be lost.
    finishJournal(QStringLiteral("не подтверждено плеером"));
    const QDateTime now = clock_();
    QDateTime second = now;
    second.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));

    QString im;
    // Both the second and the kind must match; a bell of another kind in the same second chooses
    // its own file.
    const bool prepared = preparedFor_ == second && preparedKind_ == kind;
    if (prepared)
        im = preparedFile_;
    else if (in_.choice)
        im = chooseSignalFile(kind, in_.choice(), draw_);
    earlyStart_.stop();
    const bool early = prepared && startedEarly_;
    if (startedEarly_ && !prepared)
        MediaPlayer1->stop();   // started for a bell that did not come after all
    // A preparation serves one call, matched or not. If it was for a later bell, lookAhead() can
    // prepare that one again.
    preparedFor_ = {};
    startedEarly_ = false;

    pending_ = {{second, s_.caption(), kind, im, {}}, true};
    bellFile_ = im;
    // After an early start the flag keeps its value, so a failure already reported is not reported
    // a second time.
    if (!early)
        bellErrorShown_ = false;
    if (im.isEmpty()) {
        finishJournal(QStringLiteral("нет файла: папка голоса пуста или ничего не выбрано"));
        return;
    }
    if (const QString why = unplayable(im); !why.isEmpty()) {
        bellError(why);
        return;
    }
    // An error held back from the early start goes into the journal now, and a sound already heard
    // is confirmed now. If neither has happened, the entry stays open for the position handler or
    // a later error to close.
    if (early) {
        // Already sounding (or about to): only the journal is left to do.
        if (!earlyError_.isEmpty())
            finishJournal(QStringLiteral("не звучит: ") + std::exchange(earlyError_, QString()));
        else if (std::exchange(heardEarly_, false)) {
            finishJournal(QStringLiteral("звучит"));
            emit bellStarted(bellFile_);
        }
        return;
    }
    if (!prepared || MediaPlayer1->source() != QUrl::fromLocalFile(im))
        MediaPlayer1->setSource(QUrl::fromLocalFile(im));
    startPlayer();
}

void Players::bellError(const QString &why)
{
    // One failure can arrive both as errorOccurred and as InvalidMedia; only the first is handled
    // until another bell resets the flag.
    if (bellErrorShown_ || bellFile_.isEmpty())
        return;
    bellErrorShown_ = true;
    if (startedEarly_ && !pending_.open)
        earlyError_ = why;   // told to the journal when the bell's second comes
    else
        preparedFor_ = {};
    // newBellPlayer() does not carry the volume over as newMusicPlayer() does, so it is saved
    // around the exchange.
    const float volume = MediaPlayer1->audioOutput()->volume();
    MediaPlayer1->stop();
    newBellPlayer();
    MediaPlayer1->audioOutput()->setVolume(volume);
    finishJournal(QStringLiteral("не звучит: ") + why);
    emit bellFailed(bellFile_, why);
    report(QStringLiteral("Звонок не прозвучал: %1\n%2").arg(bellFile_, why));
}

void Players::finishJournal(const QString &outcome)
{
    // Only the first outcome counts: once the entry is closed, later calls for the same bell do
    // nothing.
    if (!pending_.open)
        return;
    pending_.open = false;
    pending_.entry.outcome = outcome;
    const QString err = journal.append(pending_.entry);
    // The journal never holds up a bell; its trouble is told once a run.
    if (!err.isEmpty() && !journalErrorShown_) {
        journalErrorShown_ = true;
        report(err);
    }
}

void Players::MediaPlayer1Notify(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::EndOfMedia) {
        // A very short file may end before any position is reported, so reaching the end also
        // counts as having sounded.
        if (pending_.open) {
            finishJournal(QStringLiteral("звучит"));
            emit bellStarted(bellFile_);
        }
        emit bellEnded(MediaPlayer1->source().toLocalFile());
        // Each bell opens its file afresh.
        closeLater(MediaPlayer1);
    } else if (status == QMediaPlayer::InvalidMedia) {
        bellError(MediaPlayer1->errorString().isEmpty() ? QStringLiteral("файл не воспроизводится") : MediaPlayer1->errorString());
    }
}

void Players::Timer1Timer()
{
    Timer1.stop();
    if (playlist.mus_pl2_stop == 0 && in_.musicOn && in_.musicOn() && playlist.mus_pl2_kol > 0) {
        playlist.newBreak();
        musicSkipReported_ = false;
        startNextTrack(musicRun_);
    }
}

void Players::startNextTrack(int run)
{
    if (run != musicRun_ || playlist.mus_pl2_stop != 0)
        return;
    const QString file = playlist.startNext();
    if (file.isEmpty())
        return;
    musicFile_ = file;
    musicErrorHandled_ = false;
    if (const QString why = unplayable(file); !why.isEmpty()) {
        // Marked as handled before the call. The last argument is false because the player never
        // saw this file and need not be replaced.
        musicErrorHandled_ = true;
        musicFailed(file, why, false);
        return;
    }
    MediaPlayer2->setSource(QUrl::fromLocalFile(file));
    SetMPVolume(MediaPlayer2, in_.musicVolume ? in_.musicVolume() : 1000);
    MediaPlayer2->play();
}

void Players::MediaPlayer2Notify(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::EndOfMedia && playlist.mus_pl2_stop == 0 && !musicFile_.isEmpty()) {
        const int run = musicRun_;
        // Queued so that the player gets its next source after its own status handler has
        // returned. The run number lets a StopMusic() in between cancel the call.
        QMetaObject::invokeMethod(this, [this, run] { startNextTrack(run); }, Qt::QueuedConnection);
    } else if (status == QMediaPlayer::InvalidMedia && !musicErrorHandled_ && !musicFile_.isEmpty()) {
        musicErrorHandled_ = true;
        musicFailed(musicFile_, MediaPlayer2->errorString(), true);
    }
}

void Players::musicFailed(const QString &file, const QString &why, bool reachedPlayer)
{
    const int run = musicRun_;
    if (reachedPlayer) {
        MediaPlayer2->stop();
        newMusicPlayer();
    }
    // While the playlist allows another try, the next file is queued rather than called, so a row
    // of bad files does not nest calls. The user hears of skipped files once a break, as
    // Timer1Timer() resets the flag.
    if (playlist.failed()) {
        if (!std::exchange(musicSkipReported_, true))
            report(QStringLiteral("Музыкальный файл пропущен: %1\n%2").arg(file, why));
        QMetaObject::invokeMethod(this, [this, run] { startNextTrack(run); }, Qt::QueuedConnection);
    } else {
        musicFile_.clear();
        report(QStringLiteral("Музыка на этой перемене не играет: ни один файл папки music не воспроизводится."));
    }
}

} // namespace zv
