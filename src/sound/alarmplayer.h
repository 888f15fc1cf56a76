#pragma once
// The player of the signals given by hand and of their all-clear: one sound at a time, each
// played once and reported when it ends or fails, so the school day can pause and repeat it.
#include "sound/playerinputs.h"
#include "sound/selfhealingplayer.h"

namespace zv {

class SoundOutputWatch;

class AlarmPlayer : public QObject {
    Q_OBJECT
public:
    // A player that shows no progress for this long has stalled and is replaced.
    static constexpr int kStallMs = 3000;

    explicit AlarmPlayer(SoundOutputWatch &output, QObject *parent = nullptr);
    void setInputs(PlayerInputs inputs) { in_ = std::move(inputs); }

    // Plays `file` once, in place of what plays, at the bells' volume.
    void play(const QString &file);
    void stop();
    // The player in use now, for watching it.
    const QMediaPlayer *player() const { return player_.player(); }

signals:
    // The file played to its end (`failure` empty), or could not play.
    void ended(const QString &file, const QString &failure);

private:
    void apply();
    void startOver();
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void onPlayerFailed(const QString &why);

    PlayerInputs in_;
    SelfHealingPlayer player_;
    QString wanted_;    // what should sound now; empty: silence
    QString playing_;   // what the player was last given
    // From play() to its first report the player is neither stopped nor given another file
    // (GStreamer could deadlock there); a change meanwhile waits for the start to be over.
    bool starting_ = false;
    bool changeWaiting_ = false;
};

} // namespace zv
