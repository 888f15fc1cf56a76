#pragma once
// The sound group of the settings window wired to the players: the preview player and its
// buttons, the volume bars acting on what plays, and the options the players read at each bell.
#include "day/schoolday.h"
#include "sound/players.h"

#include <QMediaPlayer>
#include <QObject>
#include <QTimer>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QScrollBar;
class QToolButton;

namespace zv {

// The settings window's controls the sound controls act on.
struct SoundWidgets {
    std::array<QToolButton *, 3> previews;   // ▶ of each bell, in the order of kBells
    std::array<QComboBox *, 3> pickers;
    QAbstractButton *announce;
    QScrollBar *bellVolume, *musicVolume;
    QGridLayout *volumes;   // the volume group's grid: the music ▶ and the note go there
    QWidget *volumeGroup;
};

class SoundControls : public QObject {
    Q_OBJECT
public:
    // Builds the break-music playlist from the program folder's music folder, once per run.
    SoundControls(const SoundWidgets &widgets, SchoolDay &day, Players *players, QObject *parent = nullptr);

    QMediaPlayer *previewPlayer() const { return previewPlayer_; }
    QMediaPlayer *musicPreview() const { return musicPreview_; }
    static constexpr int kMusicPreviewMs = 15000;

    void onPreviewClicked(int kind);   // the place of its bell in kBells
    void setPreviewControlsEnabled(bool a);
    void onBellVolumeChanged(int position);
    void onMusicVolumeChanged(int position);
    // ▶ beside the music volume: the playlist's first track, until a second press or 15 s.
    void onMusicPreviewClicked();

    // Under each picker: the measured loudness of the file its ▶ plays and the gain it gets;
    // each item of the list tells its own.
    QLabel *loudnessLabel(int kind) const { return loudnessLabels_[kind]; }

private:
    void newPreviewPlayer();
    void previewFailed(const QString &file, const QString &why);
    void updateInaudibleNote();
    void onPreviewStatusChanged(QMediaPlayer::MediaStatus status);
    void newMusicPreviewPlayer();
    void stopMusicPreview();
    void stopPreviews();
    SoundWidgets w_;
    SchoolDay &day_;
    Players *players_;
    QMediaPlayer *previewPlayer_ = nullptr;   // the preview player; replaced after an error
    // Beside the announcement volume bar: says the bells cannot be heard at volume 0.
    QLabel *inaudibleLabel_;
    QToolButton *musicPreviewButton_;
    QMediaPlayer *musicPreview_ = nullptr;   // replaced after an error
    QTimer musicPreviewTimer_;
    bool previewing_ = false;
    QString previewFile_;

    void showLoudness();
    std::array<QLabel *, 3> loudnessLabels_{};
    // The previews play at the gains the bells and the music would: the same path.
    double previewGainDb_ = 0, musicPreviewGainDb_ = 0;
};

} // namespace zv
