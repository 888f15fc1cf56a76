#include "ui/settings/soundcontrols.h"

#include "ui/common/errors.h"
#include "ui/strip/stripwindow.h"
#include "ui/settings/settingswindow.h"
#include "core/voicefiles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

namespace zv {

SoundControls::SoundControls(SettingsWindow *settingsWindow, Players *players, QObject *parent)
    : QObject(parent), settingsWindow_(settingsWindow), players_(players)
{
    newPreviewPlayer();
    const QString programDir = settingsWindow->sharedValues().programDir;
    players->playlist.build(
        listFilesUnder(ProgramPaths(programDir).musicDir(), programDir, [] { QCoreApplication::processEvents(); }));
    players->setInputs(inputs());

    const std::array<QToolButton *, 3> buttons{settingsWindow->beginPreviewButton, settingsWindow->breakPreviewButton, settingsWindow->endPreviewButton};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setToolTip(QStringLiteral("Прослушать"));
        connect(buttons[i], &QToolButton::clicked, this, [this, i] { onPreviewClicked(i); });
    }
    musicPreviewButton = new QToolButton(settingsWindow->volumeGroup);
    musicPreviewButton->setText(QStringLiteral("▶"));
    musicPreviewButton->setCheckable(true);
    musicPreviewButton->setToolTip(QStringLiteral("Прослушать музыку"));
    musicPreviewButton->setAccessibleName(QStringLiteral("Прослушать музыку"));
    musicPreviewButton->setEnabled(players->playlist.trackCount > 0);
    // Beside the music volume bar, so the group keeps its two rows of bars.
    if (auto *volumes = qobject_cast<QGridLayout *>(settingsWindow->volumeGroup->layout())) {
        int row = 0, column = 0, rows = 0, columns = 0;
        volumes->getItemPosition(volumes->indexOf(settingsWindow->musicVolumeBar), &row, &column, &rows, &columns);
        volumes->addWidget(musicPreviewButton, row, column + columns);
    }
    connect(musicPreviewButton, &QToolButton::clicked, this, &SoundControls::onMusicPreviewClicked);
    musicPreviewTimer.setSingleShot(true);
    musicPreviewTimer.setInterval(kMusicPreviewMs);
    connect(&musicPreviewTimer, &QTimer::timeout, this, &SoundControls::stopMusicPreview);
    connect(players_, &Players::soundStopped, this, &SoundControls::stopPreviews);
    newMusicPreviewPlayer();
    connect(settingsWindow->bellVolumeBar, &QScrollBar::valueChanged, this, &SoundControls::onBellVolumeChanged);
    connect(settingsWindow->musicVolumeBar, &QScrollBar::valueChanged, this, &SoundControls::onMusicVolumeChanged);

    // A fresh install starts at volume 0: with "Оповещение" ticked the bells would ring unheard.
    inaudibleLabel = new QLabel(settingsWindow->volumeGroup);
    inaudibleLabel->setWordWrap(true);
    inaudibleLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    // Under both bars, across the group: a place of its own in the volume grid.
    if (auto *volumes = qobject_cast<QGridLayout *>(settingsWindow->volumeGroup->layout()))
        volumes->addWidget(inaudibleLabel, volumes->rowCount(), 0, 1, volumes->columnCount());
    connect(settingsWindow->announceCheck, &QCheckBox::toggled, this, &SoundControls::updateInaudibleNote);
    connect(settingsWindow->bellVolumeBar, &QScrollBar::valueChanged, this, &SoundControls::updateInaudibleNote);
    updateInaudibleNote();
}

void SoundControls::updateInaudibleNote()
{
    const QString note = inaudibleNote(settingsWindow_->announceCheck->isChecked(), settingsWindow_->bellVolumeBar->value());
    inaudibleLabel->setText(note);
    inaudibleLabel->setAccessibleName(note);
    inaudibleLabel->setVisible(!note.isEmpty());
    if (StripWindow *strip = settingsWindow_->stripWindow())
        strip->setTrayNote(QStringLiteral("bell volume"), note);
}

// After an error the player fails every later file too, so a fresh one takes its place.
void SoundControls::newPreviewPlayer()
{
    if (previewPlayer) {
        previewPlayer->disconnect(this);
        previewPlayer->deleteLater();
    }
    previewPlayer = newPlayer(this);
    connect(previewPlayer, &QMediaPlayer::mediaStatusChanged, this, &SoundControls::onPreviewStatusChanged);
    connect(previewPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        if (!previewing_)
            return;
        previewing_ = false;
        previewPlayer->stop();
        newPreviewPlayer();
        setPreviewControlsEnabled(true);
        previewFailed(previewFile_, text);
    });
}

void SoundControls::newMusicPreviewPlayer()
{
    if (musicPreview) {
        musicPreview->disconnect(this);
        musicPreview->deleteLater();
    }
    musicPreview = newPlayer(this);
    connect(musicPreview, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            QMetaObject::invokeMethod(this, &SoundControls::stopMusicPreview, Qt::QueuedConnection);
    });
    connect(musicPreview, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        const QString file = musicPreview->source().toLocalFile();
        QMetaObject::invokeMethod(this, [this, file, text] {
            stopMusicPreview();
            newMusicPreviewPlayer();
            previewFailed(file, text);
        }, Qt::QueuedConnection);
    });
}

void SoundControls::onMusicPreviewClicked()
{
    if (musicPreviewTimer.isActive()) {
        stopMusicPreview();
        return;
    }
    const QString file = players_->playlist.tracks.value(0);
    if (const QString why = file.isEmpty() ? QString() : unplayable(file); file.isEmpty() || !why.isEmpty()) {
        musicPreviewButton->setChecked(false);
        if (!why.isEmpty())
            previewFailed(file, why);
        return;
    }
    musicPreview->setSource(QUrl::fromLocalFile(file));
    Players::setPlayerVolume(musicPreview, settingsWindow_->musicVolumeBar->value());
    musicPreview->play();
    musicPreviewButton->setChecked(true);
    musicPreviewTimer.start();
}

// "Остановить звук" silences the previews too: whoever asks for silence wants all of it.
void SoundControls::stopPreviews()
{
    if (previewing_)
        setPreviewControlsEnabled(true);
    stopMusicPreview();
}

void SoundControls::stopMusicPreview()
{
    musicPreviewTimer.stop();
    musicPreview->stop();
    musicPreview->setSource(QUrl());
    musicPreviewButton->setChecked(false);
}

void SoundControls::previewFailed(const QString &file, const QString &why)
{
    showErrorBriefly(QStringLiteral("Файл не прослушать: %1\n%2").arg(QDir::toNativeSeparators(file), why));
}

SoundChoice SoundControls::choice() const
{
    SoundChoice c;
    const SettingsWindow *f = settingsWindow_;
    c.programDir = f->sharedValues().programDir;
    c.voice = f->voiceModeButton->isChecked();
    c.breakInstead = f->breakInsteadCheck->isChecked();
    c.schemeNumber = f->sharedValues().schemeNumber;
    c.schemeCount = f->sharedValues().schemeList.rowCount();
    const std::array<QRadioButton *, 3> chosen{f->beginChosenButton, f->breakChosenButton, f->endChosenButton};
    const std::array<QRadioButton *, 3> random{f->beginRandomButton, f->breakRandomButton, f->endRandomButton};
    const std::array<QComboBox *, 3> pickers{f->beginVoicePicker, f->breakVoicePicker, f->endVoicePicker};
    const std::array<const QStringList *, 3> lists{&f->beginVoices, &f->breakVoices, &f->endVoices};
    for (int i = 0; i < 3; ++i)
        c.kinds[i] = {chosen[i]->isChecked(), random[i]->isChecked(), pickers[i]->currentIndex(), pickers[i]->currentText(),
                      *lists[i]};
    return c;
}

PlayerInputs SoundControls::inputs() const
{
    const SchoolDay *day = &settingsWindow_->schoolDay();
    return {[this] { return choice(); }, [day] { return day->settings().announce; }, [day] { return day->settings().music; },
            [day] { return day->settings().bellVolume; }, [day] { return day->settings().musicVolume; }};
}

void SoundControls::setPreviewControlsEnabled(bool a)
{
    previewing_ = false;
    previewPlayer->stop();
    previewPlayer->setSource(QUrl());
    for (QWidget *w : {static_cast<QWidget *>(settingsWindow_->beginPreviewButton), static_cast<QWidget *>(settingsWindow_->breakPreviewButton),
                       static_cast<QWidget *>(settingsWindow_->endPreviewButton), static_cast<QWidget *>(settingsWindow_->beginVoicePicker),
                       static_cast<QWidget *>(settingsWindow_->breakVoicePicker), static_cast<QWidget *>(settingsWindow_->endVoicePicker)})
        w->setEnabled(a);
    if (a && !settingsWindow_->voiceModeButton->isChecked())
        for (QWidget *w : {settingsWindow_->beginVoicePicker, settingsWindow_->breakVoicePicker, settingsWindow_->endVoicePicker})
            w->setEnabled(false);   // bell mode: only the ▶ are for use
}

void SoundControls::onPreviewClicked(int kind)
{
    setPreviewControlsEnabled(false);
    const QString file = previewFile(QLatin1String(kSoundKinds[kind]), choice());
    const QString why = file.isEmpty() ? QString() : unplayable(file);
    if (file.isEmpty() || !why.isEmpty()) {
        setPreviewControlsEnabled(true);
        if (!why.isEmpty())
            previewFailed(file, why);
        return;
    }
    previewing_ = true;
    previewFile_ = file;
    previewPlayer->setSource(QUrl::fromLocalFile(file));
    Players::setPlayerVolume(previewPlayer, settingsWindow_->bellVolumeBar->value());
    previewPlayer->play();
}

void SoundControls::onPreviewStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (!previewing_ || (status != QMediaPlayer::EndOfMedia && status != QMediaPlayer::InvalidMedia))
        return;
    previewing_ = false;
    if (status == QMediaPlayer::InvalidMedia)
        previewFailed(previewFile_, previewPlayer->errorString().isEmpty() ? QStringLiteral("файл не воспроизводится")
                                                                           : previewPlayer->errorString());
    // Not from inside the player's own report.
    QMetaObject::invokeMethod(this, [this] { setPreviewControlsEnabled(true); }, Qt::QueuedConnection);
}

void SoundControls::onBellVolumeChanged(int position)
{
    Players::setPlayerVolume(players_->bellPlayer, position);
    Players::setPlayerVolume(previewPlayer, position);   // the preview too: volumes are set by ear
}

void SoundControls::onMusicVolumeChanged(int position)
{
    Players::setPlayerVolume(players_->musicPlayer, position);
    Players::setPlayerVolume(musicPreview, position);
}

} // namespace zv
