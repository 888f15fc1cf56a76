/*
 * Plays one signal file at a time through a SelfHealingPlayer and reports its end or failure with
 * ended. play and stop only record the wanted file and call apply, which holds the change back
 * while a start is still in progress. startOver ends that phase and lets the latest waiting change
 * through.
 */
#include "sound/alarmplayer.h"

#include "core/logging.h"
#include "sound/soundoutputs.h"

#include <QAudioDevice>

namespace zv {

AlarmPlayer::AlarmPlayer(SoundOutputWatch &output, QObject *parent)
    : QObject(parent), player_(QStringLiteral("signal"), kStallMs)
{
    connect(&player_, &SelfHealingPlayer::mediaStatusChanged, this, &AlarmPlayer::onStatusChanged);
    connect(&player_, &SelfHealingPlayer::failed, this, &AlarmPlayer::onPlayerFailed);
    // Only a position beyond 0 shows that the file is really running.
    connect(&player_, &SelfHealingPlayer::positionChanged, this, [this](qint64 position) {
        if (position > 0)
            startOver();
    });
    connect(&player_, &SelfHealingPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::StoppedState)
            startOver();
    });
    connect(&output, &SoundOutputWatch::defaultDevice, this, [this](const QAudioDevice &device) {
        if (!starting_)
            player_.followDevice(device);
    });
}

void AlarmPlayer::play(const QString &file)
{
    wanted_ = file;
    apply();
}

void AlarmPlayer::stop()
{
    wanted_.clear();
    apply();
}

void AlarmPlayer::apply()
{
    // If B and then C are asked for while A is starting, only C follows, as wanted_ holds just the
    // latest request.
    if (starting_) {
        changeWaiting_ = true;
        return;
    }
    changeWaiting_ = false;
    player_.stop();
    playing_ = wanted_;
    if (wanted_.isEmpty()) {
        qCInfo(lcSound) << "signal sound stopped";
        player_.closeLater();
        return;
    }
    qCInfo(lcSound).noquote() << "signal sound plays" << wanted_;
    player_.setVolume(in_.bellVolume ? in_.bellVolume() : 1000);
    // Replaying a source without setting it again sounded late or not at all.
    player_.setFile({});
    player_.setFile(wanted_);
    player_.play();
    // Set last, so a stopped state reported while the old file is closed above does not end this
    // new start.
    starting_ = true;
}

// The player shows that its start is over; a change that waited goes ahead.
void AlarmPlayer::startOver()
{
    if (std::exchange(starting_, false) && changeWaiting_)
        QMetaObject::invokeMethod(this, &AlarmPlayer::apply, Qt::QueuedConnection);
}

void AlarmPlayer::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (status != QMediaPlayer::EndOfMedia)
        return;
    // With a change waiting, ended is not emitted for the old file: the queued apply takes over.
    startOver();
    if (changeWaiting_ || playing_.isEmpty())
        return;
    // Each round opens its file afresh.
    player_.closeLater();
    // playing_ is emptied before the signal goes out, so a listener that calls play in reply does
    // not have its new file wiped.
    emit ended(std::exchange(playing_, QString()), {});
}

// The player failed or stalled, and a fresh one stands in its place.
void AlarmPlayer::onPlayerFailed(const QString &why)
{
    starting_ = false;
    if (changeWaiting_) {
        QMetaObject::invokeMethod(this, &AlarmPlayer::apply, Qt::QueuedConnection);
        return;
    }
    if (playing_.isEmpty())
        return;
    qCWarning(lcSound).noquote() << "signal sound did not play:" << playing_ << "-" << why;
    emit ended(std::exchange(playing_, QString()), why);
}

} // namespace zv
