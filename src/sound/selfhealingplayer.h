#pragma once
// A media player that mends itself: a QMediaPlayer with its own audio output, replaced by a fresh
// one when it fails or stalls, so one bad file or stuck stream does not silence what comes after.
#include <QMediaPlayer>
#include <QTimer>

class QAudioDevice;

namespace zv {

// A player with its own audio output.
QMediaPlayer *newPlayer(QObject *parent);
// Sets a player's volume on the settings' scale, 0..1000.
void setPlayerVolume(QMediaPlayer *mp, int volume);

class SelfHealingPlayer : public QObject {
    Q_OBJECT
public:
    // `name` tells the log which player this is. With `stallMs` > 0, a player that shows no
    // progress for that long after play() or after its last report has stalled.
    SelfHealingPlayer(QString name, int stallMs, QObject *parent = nullptr);

    // The player in use now, for watching it: a failure or a stall puts another in its place.
    const QMediaPlayer *player() const { return mp_; }

    // Opens a local file; an empty one closes the file open.
    void setFile(const QString &file);
    QString file() const { return mp_->source().toLocalFile(); }
    void play();
    void stop();
    // Closes the file once the player stands stopped, from outside the player's own reports.
    void closeLater();
    QMediaPlayer::PlaybackState playbackState() const { return mp_->playbackState(); }
    void setVolume(int volume);   // 0..1000
    float volume() const;
    // "Выравнивать громкость": the file's gain, applied with the volume (see levelledVolume).
    void setGainDb(double gainDb);
    void setMuted(bool muted);
    // Plays to `device` from now on.
    void followDevice(const QAudioDevice &device);

signals:
    // The player's reports; its failure comes as failed() instead.
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void playbackStateChanged(QMediaPlayer::PlaybackState state);
    void positionChanged(qint64 position);
    // The player failed or stalled; a fresh one at the same volume already stands in its place.
    void failed(const QString &why);

private:
    // What becomes of a player that is replaced: one that failed is closed; one that stalled is
    // muted and left alone, since closing it waits for its stuck stream.
    enum class OldPlayer { Close, Abandon };
    void replace(OldPlayer how);
    void fail(const QString &why);
    void onStalled();

    QString name_;
    int stallMs_;
    QMediaPlayer *mp_ = nullptr;
    QTimer stall_;   // runs while the player plays, restarted by its progress
    int volume_ = 1000;
    double gainDb_ = 0;
};

} // namespace zv
