/*
 * Plays one file at a time through a QMediaPlayer that is discarded and rebuilt when it errors or
 * stops making progress. The lambdas connected in replace() forward the current player's status,
 * state and position, turn its errors into fail() and feed the stall timer. Both fail() and
 * onStalled() install the new player before they emit failed(), so a slot can set the next file
 * and play it at once. The new player takes over the volume but has no file.
 */
#include "sound/selfhealingplayer.h"

#include "core/logging.h"
#include "core/loudness.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QUrl>

namespace zv {

QMediaPlayer *newPlayer(QObject *parent)
{
    auto *mp = new QMediaPlayer(parent);
    mp->setAudioOutput(new QAudioOutput(mp));
    return mp;
}

void setPlayerVolume(QMediaPlayer *mp, int volume)
{
    // The value is clamped before scaling: 250 gives 0.25 and 1200 gives 1.0. A player without an
    // audio output is left as it is.
    if (QAudioOutput *out = mp->audioOutput())
        out->setVolume(float(qBound(0, volume, 1000)) / 1000.0f);
}

SelfHealingPlayer::SelfHealingPlayer(QString name, int stallMs, QObject *parent)
    : QObject(parent), name_(std::move(name)), stallMs_(stallMs)
{
    stall_.setSingleShot(true);
    stall_.setInterval(stallMs_);
    connect(&stall_, &QTimer::timeout, this, &SelfHealingPlayer::onStalled);
    // Here mp_ is still null, so this only builds the first player, at full level.
    replace(OldPlayer::Close);
}

// A player that reported an error fails every later file too (Qt 6.4 on GStreamer), and one that
// stalled stays stalled: each gets a fresh player in its place, at the same volume.
void SelfHealingPlayer::replace(OldPlayer how)
{
    stall_.stop();
    QMediaPlayer *old = mp_;
    const float level = old ? old->audioOutput()->volume() : 1.0f;
    if (old) {
        // Must come before mp_ changes: the lambdas read mp_, so a late report of the old player
        // would be taken for one of the new.
        old->disconnect(this);
        if (how == OldPlayer::Close) {
            // Deferred because fail() runs inside a signal of this very player, which must not be
            // destroyed while it is still emitting.
            old->deleteLater();
        } else {
            // Should it move on after all, it is not heard.
            old->audioOutput()->setMuted(true);
            // Without a parent it is not deleted along with this object, which would mean waiting
            // for the stuck stream.
            old->setParent(nullptr);
        }
    }
    mp_ = newPlayer(this);
    mp_->audioOutput()->setVolume(level);
    connect(mp_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            fail(mp_->errorString());
        else
            emit mediaStatusChanged(status);
    });
    connect(mp_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) { fail(text); });
    connect(mp_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::StoppedState)
            stall_.stop();
        emit playbackStateChanged(state);
    });
    connect(mp_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        // Position 0 is no progress, and a report that arrives after a stop must not start the
        // timer again.
        if (stallMs_ > 0 && position > 0 && mp_->playbackState() == QMediaPlayer::PlayingState)
            stall_.start();   // it moves on
        emit positionChanged(position);
    });
}

// A failure comes as several errors and an invalid status: the first replaces the player, and
// the rest come from the one replaced, which is no longer heard.
void SelfHealingPlayer::fail(const QString &why)
{
    const QString text = why.isEmpty() ? QStringLiteral("файл не воспроизводится") : why;
    // The file is logged before replace(), since the new player has no source to name.
    qCWarning(lcSound).noquote() << name_ << "player failed, replaced by a fresh one:" << file() << "-" << text;
    replace(OldPlayer::Close);
    emit failed(text);
}

void SelfHealingPlayer::onStalled()
{
    qCWarning(lcSound).noquote() << name_ << "player showed no progress for" << stallMs_ << "ms, replaced by a fresh one:" << file();
    replace(OldPlayer::Abandon);
    emit failed(QStringLiteral("плеер не отвечал %1 с").arg(stallMs_ / 1000));
}

void SelfHealingPlayer::setFile(const QString &file)
{
    mp_->setSource(file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file));
}

void SelfHealingPlayer::play()
{
    mp_->play();
    // Started here and not at the first report, so a player that never reports a position is
    // caught too.
    if (stallMs_ > 0)
        stall_.start();
}

void SelfHealingPlayer::stop()
{
    mp_->stop();
}

void SelfHealingPlayer::closeLater()
{
    QMediaPlayer *mp = mp_;
    // The player is also the context of the queued call, so the call is dropped if that player is
    // deleted first. The state is checked when the call runs: a play() made in the meantime keeps
    // its file.
    QMetaObject::invokeMethod(mp, [mp] {
        if (mp->playbackState() == QMediaPlayer::StoppedState)
            mp->setSource(QUrl());
    }, Qt::QueuedConnection);
}

void SelfHealingPlayer::setVolume(int volume)
{
    // The plain setting is kept, so setGainDb() can work out the level again from it when only the
    // gain changes.
    volume_ = volume;
    mp_->audioOutput()->setVolume(levelledVolume(volume_, gainDb_));
}

void SelfHealingPlayer::setGainDb(double gainDb)
{
    gainDb_ = gainDb;
    setVolume(volume_);
}

float SelfHealingPlayer::volume() const
{
    return mp_->audioOutput()->volume();
}

void SelfHealingPlayer::setMuted(bool muted)
{
    mp_->audioOutput()->setMuted(muted);
}

void SelfHealingPlayer::followDevice(const QAudioDevice &device)
{
    if (mp_->audioOutput()->device() != device)
        mp_->audioOutput()->setDevice(device);
}

} // namespace zv
