#include "sound/breakmusic.h"

#include "core/announcement.h"
#include "core/soundchoice.h"
#include "sound/bellplayer.h"
#include "core/logging.h"
#include "sound/levelling.h"
#include "sound/soundoutputs.h"

#include <QAudioDevice>

namespace zv {

BreakMusic::BreakMusic(const BellPlayer &bells, SecondTimer::Clock clock, SoundOutputWatch &output, QObject *parent)
    : QObject(parent), bells_(bells), clock_(std::move(clock)), player_(QStringLiteral("music"), 0)
{
    delay_.setSingleShot(true);
    delay_.setTimerType(Qt::PreciseTimer);
    delay_.setInterval(10000);
    connect(&delay_, &QTimer::timeout, this, &BreakMusic::start);
    fade_.setInterval(40);
    connect(&fade_, &QTimer::timeout, this, &BreakMusic::applyFade);
    connect(&player_, &SelfHealingPlayer::mediaStatusChanged, this, &BreakMusic::onStatusChanged);
    connect(&player_, &SelfHealingPlayer::failed, this, &BreakMusic::onPlayerFailed);
    connect(&player_, &SelfHealingPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state != QMediaPlayer::PlayingState)
            return;
        qCInfo(lcSound).noquote() << "music plays" << player_.file();
        emit musicPlaying(player_.file());
    });
    connect(&player_, &SelfHealingPlayer::positionChanged, this, &BreakMusic::onPositionChanged);
    connect(&output, &SoundOutputWatch::defaultDevice, &player_, &SelfHealingPlayer::followDevice);
}

void BreakMusic::start()
{
    delay_.stop();
    if (playlist_.stopping == 0 && in_.musicOn && in_.musicOn() && playlist_.trackCount > 0) {
        playlist_.newBreak();
        skipReported_ = false;
        fadeInPending_ = true;
        fade_.start();
        startNextTrack(run_);
    }
}

void BreakMusic::startNextTrack(int run)
{
    if (run != run_ || playlist_.stopping != 0)
        return;
    // A bell due in a moment would cut the track anyway, and opening one (a broken file costs the
    // player ~0.15 s of this thread) must not hold the bell up: the music rests until the bell.
    if (bells_.preparedFor().isValid() && clock_() < bells_.preparedFor().addSecs(1))
        return;
    const QString file = playlist_.startNext();
    if (file.isEmpty())
        return;
    file_ = file;
    errorHandled_ = false;
    trackHeard_ = false;
    if (const QString why = unplayable(file); !why.isEmpty()) {
        errorHandled_ = true;
        trackFailed(file, why);
        return;
    }
    if (levelling_)
        player_.setGainDb(levelling_->gainDb(file, SoundRole::Music, in_.levelling && in_.levelling()));
    // Before the source: opening it prerolls its first moment at the volume of then.
    applyFade();
    player_.setFile(file);
    player_.play();
}

void BreakMusic::applyFade()
{
    const QDateTime now = clock_();
    std::optional<qint64> toBell;
    // The bell's sound starts early by the lead; a bell already past no longer counts.
    if (nextBellAt_.isValid() && now < nextBellAt_.addSecs(1))
        toBell = now.msecsTo(nextBellAt_) - bells_.leadMs();
    const int volume = in_.musicVolume ? in_.musicVolume() : 1000;
    const int level = duckChangedAt_.isValid() ? duckLevel(duckFrom_, ducked_, duckChangedAt_.msecsTo(now)) : 1000;
    player_.setVolume(musicFadeVolume(volume, fadeInPending_ ? 0 : startedAt_.msecsTo(now), toBell) * level / 1000);
}

void BreakMusic::duck(bool on)
{
    if (on == ducked_)
        return;
    const QDateTime now = clock_();
    duckFrom_ = duckChangedAt_.isValid() ? duckLevel(duckFrom_, ducked_, duckChangedAt_.msecsTo(now)) : 1000;
    ducked_ = on;
    duckChangedAt_ = now;
    qCInfo(lcSound) << (on ? "music ducked under an announcement" : "music back up after an announcement");
}

void BreakMusic::stop()
{
    playlist_.stopping = 1;
    ++run_;
    fade_.stop();
    // Stopping prerolls the file's first moment at the volume of now, and the next start sounded
    // it at that volume for 0.1 s before the fade-in: silence it first.
    player_.setVolume(0);
    player_.stop();
    if (!file_.isEmpty())
        qCInfo(lcSound).noquote() << "music stopped" << file_;
    file_.clear();
    playlist_.stopping = 0;
}

void BreakMusic::stopBreak()
{
    delay_.stop();
    stop();
}

void BreakMusic::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    // Under load the stream of a track stopped a moment ago can still report its end after the next
    // track was opened: only a track that has sounded ends, or the break would race through the list.
    if (status == QMediaPlayer::EndOfMedia && playlist_.stopping == 0 && !file_.isEmpty() && trackHeard_) {
        const int run = run_;
        QMetaObject::invokeMethod(this, [this, run] { startNextTrack(run); }, Qt::QueuedConnection);
    }
}

void BreakMusic::onPositionChanged(qint64 position)
{
    if (position <= 0)
        return;
    trackHeard_ = true;
    playlist_.started();
    // The fade-in runs from the music's first sound: a player's first start takes a while.
    if (std::exchange(fadeInPending_, false)) {
        startedAt_ = clock_();
        emit musicFadingIn();
    }
}

// The player failed on the track, and a fresh one stands in its place.
void BreakMusic::onPlayerFailed(const QString &why)
{
    if (errorHandled_ || file_.isEmpty())
        return;
    errorHandled_ = true;
    trackFailed(file_, why);
}

void BreakMusic::trackFailed(const QString &file, const QString &why)
{
    const int run = run_;
    if (playlist_.failed()) {
        qCWarning(lcSound).noquote() << "music track skipped:" << file << "-" << why;
        if (!std::exchange(skipReported_, true))
            emit problem(QStringLiteral("Музыкальный файл пропущен: %1\n%2").arg(file, why));
        QMetaObject::invokeMethod(this, [this, run] { startNextTrack(run); }, Qt::QueuedConnection);
    } else {
        file_.clear();
        const int failures = qMin(playlist_.trackCount, MusicPlaylist::kFailuresInARow);
        qCWarning(lcSound).noquote() << "music rests until the next break:" << failures << "tracks in a row failed, the last"
                                     << file << "-" << why;
        emit problem(QStringLiteral("Музыка на этой перемене не играет: файлы папки music не воспроизводятся (%1 подряд).")
                         .arg(failures));
    }
}

} // namespace zv
