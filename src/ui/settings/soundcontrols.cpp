/*
 * Plays short previews of the bell sounds and the music, and shows how loud each voice is and
 * whether the bells can be heard. Bell previews and the music preview run on two separate players,
 * so each has its own state: previewing_ marks a running bell preview, the active music timer a
 * running music one. Moving a volume bar reaches the real players and the matching preview player
 * together. A bell preview disables the preview buttons and pickers until it ends, fails or is
 * stopped, and each of these ways out goes through setPreviewControlsEnabled(true). The loudness
 * lines are redrawn whenever a measurement, a setting, a picker or the bell volume changes.
 */
#include "ui/settings/soundcontrols.h"

#include "core/programpaths.h"
#include "core/loudness.h"
#include "core/voicefiles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QAudioOutput>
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

SoundControls::SoundControls(const SoundWidgets &widgets, SchoolDay &day, Players *players, QObject *parent)
    : QObject(parent), w_(widgets), day_(day), players_(players)
{
    // Comes before the volume bars are connected, because their handlers use the preview player's
    // audio output without a null check.
    newPreviewPlayer();

    for (int i = 0; i < 3; ++i) {
        w_.previews[i]->setToolTip(QStringLiteral("Прослушать"));
        connect(w_.previews[i], &QToolButton::clicked, this, [this, i] { onPreviewClicked(i); });
    }
    musicPreviewButton_ = new QToolButton(w_.volumeGroup);
    musicPreviewButton_->setText(QStringLiteral("▶"));
    musicPreviewButton_->setCheckable(true);
    musicPreviewButton_->setToolTip(QStringLiteral("Прослушать музыку"));
    musicPreviewButton_->setAccessibleName(QStringLiteral("Прослушать музыку"));
    musicPreviewButton_->setEnabled(players->playlist().trackCount > 0);
    // Beside the music volume bar, so the group keeps its two rows of bars.
    int row = 0, column = 0, rows = 0, columns = 0;
    // Finds the cell and span of the music bar; the first free column to its right is column +
    // columns. A bar at column 1 spanning 2 columns puts the button in column 3.
    w_.volumes->getItemPosition(w_.volumes->indexOf(w_.musicVolume), &row, &column, &rows, &columns);
    w_.volumes->addWidget(musicPreviewButton_, row, column + columns);
    connect(musicPreviewButton_, &QToolButton::clicked, this, &SoundControls::onMusicPreviewClicked);
    musicPreviewTimer_.setSingleShot(true);
    musicPreviewTimer_.setInterval(kMusicPreviewMs);
    connect(&musicPreviewTimer_, &QTimer::timeout, this, &SoundControls::stopMusicPreview);
    connect(players_, &Players::soundStopped, this, &SoundControls::stopPreviews);
    newMusicPreviewPlayer();
    connect(w_.bellVolume, &QScrollBar::valueChanged, this, &SoundControls::onBellVolumeChanged);
    connect(w_.musicVolume, &QScrollBar::valueChanged, this, &SoundControls::onMusicVolumeChanged);

    // A fresh install starts at volume 0: with "Оповещение" ticked the bells would ring unheard.
    inaudibleLabel_ = new QLabel(w_.volumeGroup);
    inaudibleLabel_->setObjectName(QStringLiteral("inaudibleNote"));   // its accessible name is its text
    inaudibleLabel_->setWordWrap(true);
    inaudibleLabel_->setStyleSheet(QStringLiteral("color: #b00000"));
    // Under both bars, across the group: a place of its own in the volume grid.
    w_.volumes->addWidget(inaudibleLabel_, w_.volumes->rowCount(), 0, 1, w_.volumes->columnCount());
    connect(w_.announce, &QAbstractButton::toggled, this, &SoundControls::updateInaudibleNote);
    connect(w_.bellVolume, &QScrollBar::valueChanged, this, &SoundControls::updateInaudibleNote);
    updateInaudibleNote();

    // A line under each picker, across its box.
    for (int i = 0; i < 3; ++i) {
        // Each picker's parent must be laid out by a QGridLayout; the assertion checks this in
        // debug builds only, and the line below is added through that pointer.
        QWidget *box = w_.pickers[i]->parentWidget();
        auto *line = qobject_cast<QGridLayout *>(box->layout());
        Q_ASSERT(line);
        auto *label = new QLabel(box);
        label->setObjectName(QStringLiteral("loudnessLabel"));   // its accessible name is its text
        label->setStyleSheet(QStringLiteral("color: #505050"));
        line->addWidget(label, line->rowCount(), 0, 1, line->columnCount());
        loudnessLabels_[i] = label;
        connect(w_.pickers[i], &QComboBox::currentIndexChanged, this, &SoundControls::showLoudness);
    }
    connect(&players_->levelling(), &Levelling::measured, this, &SoundControls::showLoudness);
    connect(&day_, &SchoolDay::settingsChanged, this, &SoundControls::showLoudness);
    connect(w_.bellVolume, &QScrollBar::valueChanged, this, &SoundControls::showLoudness);
    showLoudness();
}

void SoundControls::showLoudness()
{
    Levelling &levelling = players_->levelling();
    const SoundChoice choice = day_.soundChoice();
    const bool on = day_.settings().levelling;
    const auto describe = [&](const QString &file) {
        const std::optional<LoudnessFigures> f = levelling.figures(file);
        // No figures yet: a placeholder is shown, and the measured signal calls showLoudness again
        // to replace it.
        if (!f)
            return QStringLiteral("громкость измеряется…");
        return loudnessText(*f, kBellTargetLufs, w_.bellVolume->value(), on);
    };
    for (int i = 0; i < 3; ++i) {
        const QString file = previewFile(kBells[i], choice);
        const QString text = file.isEmpty() ? QString() : describe(file);
        // Only what changed: a list's item changed tells the window its picker changed.
        if (loudnessLabels_[i]->text() != text) {
            loudnessLabels_[i]->setText(text);
            loudnessLabels_[i]->setAccessibleName(text);
        }
        QComboBox *picker = w_.pickers[i];
        const QStringList &voices = choice.kinds[i].voices;
        // Row n of the picker is taken to be voice n. The two lists can differ in length, so the
        // shorter one sets the limit: 5 rows and 3 voices give tips to rows 0 to 2 only.
        for (int row = 0; row < picker->count() && row < voices.size(); ++row)
            if (const QString tip = describe(voices[row]); picker->itemData(row, Qt::ToolTipRole).toString() != tip)
                picker->setItemData(row, tip, Qt::ToolTipRole);
    }
}

void SoundControls::updateInaudibleNote()
{
    // An empty note means nothing to warn about: the label is hidden, and the tray gets the empty
    // text under the same key.
    const QString note = inaudibleNote(w_.announce->isChecked(), w_.bellVolume->value());
    inaudibleLabel_->setText(note);
    inaudibleLabel_->setAccessibleName(note);
    inaudibleLabel_->setVisible(!note.isEmpty());
    day_.setTrayNote(QStringLiteral("bell volume"), note);
}

// After an error the player fails every later file too, so a fresh one takes its place.
void SoundControls::newPreviewPlayer()
{
    // This can run inside the old player's own error signal, so the player is deleted later rather
    // than at once, and disconnected first so that none of its further signals arrive here.
    if (previewPlayer_) {
        previewPlayer_->disconnect(this);
        previewPlayer_->deleteLater();
    }
    previewPlayer_ = newPlayer(this);
    connect(previewPlayer_, &QMediaPlayer::mediaStatusChanged, this, &SoundControls::onPreviewStatusChanged);
    connect(previewPlayer_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        if (!previewing_)
            return;
        // Cleared before stop(), so that status changes it causes are ignored. The player is
        // replaced before the controls are enabled, since that step stops and empties whatever
        // previewPlayer_ points to.
        previewing_ = false;
        previewPlayer_->stop();
        newPreviewPlayer();
        setPreviewControlsEnabled(true);
        previewFailed(previewFile_, text);
    });
}

void SoundControls::newMusicPreviewPlayer()
{
    if (musicPreview_) {
        musicPreview_->disconnect(this);
        musicPreview_->deleteLater();
    }
    musicPreview_ = newPlayer(this);
    connect(musicPreview_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            QMetaObject::invokeMethod(this, &SoundControls::stopMusicPreview, Qt::QueuedConnection);
    });
    connect(musicPreview_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        // Read now, because stopMusicPreview() empties the source before the failure is told. The
        // rest is queued so the player is not reset and replaced from within its own signal.
        const QString file = musicPreview_->source().toLocalFile();
        QMetaObject::invokeMethod(this, [this, file, text] {
            stopMusicPreview();
            newMusicPreviewPlayer();
            previewFailed(file, text);
        }, Qt::QueuedConnection);
    });
}

void SoundControls::onMusicPreviewClicked()
{
    // The running timer doubles as the "music is previewing" flag, so a second click stops the
    // preview.
    if (musicPreviewTimer_.isActive()) {
        stopMusicPreview();
        return;
    }
    const QString file = players_->playlist().tracks.value(0);
    // An empty playlist gives an empty name and ends silently; a file with a reason against it is
    // told. Either way the button is unchecked, as the click itself had already checked it.
    if (const QString why = file.isEmpty() ? QString() : unplayable(file); file.isEmpty() || !why.isEmpty()) {
        musicPreviewButton_->setChecked(false);
        if (!why.isEmpty())
            previewFailed(file, why);
        return;
    }
    musicPreview_->setSource(QUrl::fromLocalFile(file));
    // The gain is kept so that moving the music bar during the preview applies the same levelling
    // to the new position.
    musicPreviewGainDb_ = players_->levelling().gainDb(file, SoundRole::Music, day_.settings().levelling);
    musicPreview_->audioOutput()->setVolume(levelledVolume(w_.musicVolume->value(), musicPreviewGainDb_));
    musicPreview_->play();
    musicPreviewButton_->setChecked(true);
    // Single shot: a track longer than kMusicPreviewMs is cut off there, a shorter one ends
    // through EndOfMedia.
    musicPreviewTimer_.start();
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
    musicPreviewTimer_.stop();
    musicPreview_->stop();
    musicPreview_->setSource(QUrl());
    musicPreviewButton_->setChecked(false);
}

void SoundControls::previewFailed(const QString &file, const QString &why)
{
    day_.tell({Problem::Kind::Notice, QStringLiteral("Файл не прослушать: %1\n%2").arg(QDir::toNativeSeparators(file), why),
               QStringLiteral("звук")});
}

// Stops and empties the bell preview whichever value is passed. previewing_ is cleared first, so
// the status changes this causes are not taken for the end of a preview. With a true and voice
// off, the buttons come on and the pickers stay disabled.
void SoundControls::setPreviewControlsEnabled(bool a)
{
    previewing_ = false;
    previewPlayer_->stop();
    previewPlayer_->setSource(QUrl());
    for (int i = 0; i < 3; ++i) {
        w_.previews[i]->setEnabled(a);
        // Bell mode: only the ▶ are for use.
        w_.pickers[i]->setEnabled(a && day_.settings().voice);
    }
}

void SoundControls::onPreviewClicked(int kind)
{
    setPreviewControlsEnabled(false);
    const QString file = previewFile(kBells[kind], day_.soundChoice());
    const QString why = file.isEmpty() ? QString() : unplayable(file);
    if (file.isEmpty() || !why.isEmpty()) {
        setPreviewControlsEnabled(true);
        if (!why.isEmpty())
            previewFailed(file, why);
        return;
    }
    // Set after the call above, which clears the flag, and before setSource(), whose status or
    // error may arrive at once and would be ignored without it.
    previewing_ = true;
    previewFile_ = file;
    previewPlayer_->setSource(QUrl::fromLocalFile(file));
    previewGainDb_ = players_->levelling().gainDb(file, SoundRole::Bell, day_.settings().levelling);
    previewPlayer_->audioOutput()->setVolume(levelledVolume(w_.bellVolume->value(), previewGainDb_));
    previewPlayer_->play();
}

void SoundControls::onPreviewStatusChanged(QMediaPlayer::MediaStatus status)
{
    // InvalidMedia and errorOccurred can both report one bad file; whichever comes first clears
    // previewing_, so the user is told once.
    if (!previewing_ || (status != QMediaPlayer::EndOfMedia && status != QMediaPlayer::InvalidMedia))
        return;
    previewing_ = false;
    if (status == QMediaPlayer::InvalidMedia)
        previewFailed(previewFile_, previewPlayer_->errorString().isEmpty() ? QStringLiteral("файл не воспроизводится")
                                                                           : previewPlayer_->errorString());
    // Not from inside the player's own report.
    QMetaObject::invokeMethod(this, [this] { setPreviewControlsEnabled(true); }, Qt::QueuedConnection);
}

void SoundControls::onBellVolumeChanged(int position)
{
    players_->setBellVolume(position);
    previewPlayer_->audioOutput()->setVolume(levelledVolume(position, previewGainDb_));   // the preview too: volumes are set by ear
}

void SoundControls::onMusicVolumeChanged(int position)
{
    players_->setMusicVolume(position);
    // Uses the gain of the last previewed track; the next preview works out its own gain and
    // volume before it plays.
    musicPreview_->audioOutput()->setVolume(levelledVolume(position, musicPreviewGainDb_));
}

} // namespace zv
