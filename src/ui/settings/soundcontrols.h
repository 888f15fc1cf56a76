#pragma once
// The sound group of the settings window wired to the players: the preview player and its
// buttons, the volume bars acting on what plays, and the options the players read at each bell.
#include "ui/sound/players.h"

#include <QMediaPlayer>
#include <QObject>
#include <QTimer>

class QLabel;
class QToolButton;

namespace zv {

class SettingsWindow;

class SoundControls : public QObject {
    Q_OBJECT
public:
    // Builds the break-music playlist from the program folder's music folder, once per run.
    SoundControls(SettingsWindow *settingsWindow, Players *players, QObject *parent = nullptr);

    // The sound options as the window holds them now.
    SoundChoice choice() const;
    PlayerInputs inputs() const;

    void onPreviewClicked(int kind);   // preview of "begin", "peremena" or "end" (0..2)
    void setPreviewControlsEnabled(bool a);
    void onBellVolumeChanged(int position);
    void onMusicVolumeChanged(int position);
    // ▶ beside the music volume: the playlist's first track, until a second press or 15 s.
    void onMusicPreviewClicked();

    static constexpr int kMusicPreviewMs = 15000;
    QMediaPlayer *previewPlayer = nullptr;   // the preview player; replaced after an error
    // Beside the announcement volume bar: says the bells cannot be heard at volume 0.
    QLabel *inaudibleLabel;
    QToolButton *musicPreviewButton;
    QMediaPlayer *musicPreview = nullptr;   // replaced after an error
    QTimer musicPreviewTimer;

private:
    void newPreviewPlayer();
    void previewFailed(const QString &file, const QString &why);
    void updateInaudibleNote();
    void onPreviewStatusChanged(QMediaPlayer::MediaStatus status);
    void newMusicPreviewPlayer();
    void stopMusicPreview();
    void stopPreviews();
    SettingsWindow *settingsWindow_;
    Players *players_;
    bool previewing_ = false;
    QString previewFile_;
};

} // namespace zv
