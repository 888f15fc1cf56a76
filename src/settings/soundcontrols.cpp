/*
 * Connects the sound part of the settings window to the players: Players receives functions that
 * read the form when they are called, and two further players here serve the previews. MPlay stops
 * the bell or voice preview and locks or unlocks its widgets, while previewing_ tells whether
 * reports from that player still matter. The music preview is a toggle whose state is
 * musicPreviewTimer. After a player reports an error a fresh one replaces it, and previewFailed
 * shows the reason.
 */
#include "settings/soundcontrols.h"

#include "engine/errors.h"
#include "engine/stripwindow.h"
#include "settings/settingswindow.h"
#include "settings/voicefiles.h"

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

// The preview players are made before the scroll bars are connected, because the volume slots use
// them; inaudibleLabel likewise has to exist before the first updateInaudibleNote. Later slots go
// on using form3 and players, so both must stay alive as long as those can run.
SoundControls::SoundControls(SettingsWindow *form3, Players *players, QObject *parent)
    : QObject(parent), form3_(form3), players_(players)
{
    newPreviewPlayer();
    const QString programDir = form3->sharedValues().programDir;
    players->playlist.build(
        GetAllFiles(QDir(programDir).filePath(QStringLiteral("music")), programDir, [] { QCoreApplication::processEvents(); }));
    players->setInputs(inputs());

    const std::array<QToolButton *, 3> buttons{form3->SpeedButton4, form3->SpeedButton5, form3->SpeedButton6};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setToolTip(QStringLiteral("Прослушать"));
        connect(buttons[i], &QToolButton::clicked, this, [this, i] { SpeedButtonClick(i); });
    }
    musicPreviewButton = new QToolButton(form3->GroupBox2);
    musicPreviewButton->setText(QStringLiteral("▶"));
    musicPreviewButton->setCheckable(true);
    musicPreviewButton->setToolTip(QStringLiteral("Прослушать музыку"));
    musicPreviewButton->setAccessibleName(QStringLiteral("Прослушать музыку"));
    musicPreviewButton->setEnabled(players->playlist.mus_pl2_kol > 0);
    // Beside the music volume bar, so the group keeps its two rows of bars.
    if (auto *volumes = qobject_cast<QGridLayout *>(form3->GroupBox2->layout())) {
        int row = 0, column = 0, rows = 0, columns = 0;
        // The cell just right of the bar is its column plus its span: a bar at column 1 spanning 2
        // columns puts the button at column 3.
        volumes->getItemPosition(volumes->indexOf(form3->ScrollBar2), &row, &column, &rows, &columns);
        volumes->addWidget(musicPreviewButton, row, column + columns);
    }
    connect(musicPreviewButton, &QToolButton::clicked, this, &SoundControls::onMusicPreviewClicked);
    musicPreviewTimer.setSingleShot(true);
    musicPreviewTimer.setInterval(kMusicPreviewMs);
    connect(&musicPreviewTimer, &QTimer::timeout, this, &SoundControls::stopMusicPreview);
    connect(players_, &Players::soundStopped, this, &SoundControls::stopPreviews);
    newMusicPreviewPlayer();
    connect(form3->ScrollBar1, &QScrollBar::valueChanged, this, &SoundControls::ScrollBar1Scroll);
    connect(form3->ScrollBar2, &QScrollBar::valueChanged, this, &SoundControls::ScrollBar2Scroll);

    // A fresh install starts at volume 0: with "Оповещение" ticked the bells would ring unheard.
    inaudibleLabel = new QLabel(form3->GroupBox2);
    inaudibleLabel->setWordWrap(true);
    inaudibleLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    // Under both bars, across the group: a place of its own in the volume grid.
    if (auto *volumes = qobject_cast<QGridLayout *>(form3->GroupBox2->layout()))
        volumes->addWidget(inaudibleLabel, volumes->rowCount(), 0, 1, volumes->columnCount());
    connect(form3->CheckBox1, &QCheckBox::toggled, this, &SoundControls::updateInaudibleNote);
    connect(form3->ScrollBar1, &QScrollBar::valueChanged, this, &SoundControls::updateInaudibleNote);
    updateInaudibleNote();
}

// An empty note hides the label but is still passed to the strip, so the strip hears when the
// volume becomes audible again too.
void SoundControls::updateInaudibleNote()
{
    const QString note = inaudibleNote(form3_->CheckBox1->isChecked(), form3_->ScrollBar1->value());
    inaudibleLabel->setText(note);
    inaudibleLabel->setAccessibleName(note);
    inaudibleLabel->setVisible(!note.isEmpty());
    if (StripWindow *strip = form3_->stripWindow())
        strip->setTrayNote(QStringLiteral("bell volume"), note);
}

// After an error the player fails every later file too, so a fresh one takes its place.
void SoundControls::newPreviewPlayer()
{
    // The old player may be the one whose signal is being handled, so it is deleted later from the
    // event loop; disconnecting it first keeps its remaining signals from being taken for those of
    // the new player.
    if (MediaPlayer1) {
        MediaPlayer1->disconnect(this);
        MediaPlayer1->deleteLater();
    }
    MediaPlayer1 = newPlayer(this);
    connect(MediaPlayer1, &QMediaPlayer::mediaStatusChanged, this, &SoundControls::MediaPlayer1Notify);
    connect(MediaPlayer1, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        if (!previewing_)
            return;
        // Cleared before stop(), so status reports caused by stopping are ignored. The new player
        // is in place before MPlay(true), which works on whatever MediaPlayer1 points to, and
        // previewFile_ survives both calls for the message.
        previewing_ = false;
        MediaPlayer1->stop();
        newPreviewPlayer();
        MPlay(true);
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
        // A track shorter than kMusicPreviewMs ends the preview here, ahead of the timer. The stop
        // is queued because it clears the source of the very player that is reporting.
        if (status == QMediaPlayer::EndOfMedia)
            QMetaObject::invokeMethod(this, &SoundControls::stopMusicPreview, Qt::QueuedConnection);
    });
    connect(musicPreview, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        // Read now, because the queued stopMusicPreview clears the source before the message is
        // built.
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
    // The running timer means that a preview is on, so a second click is a request to stop.
    if (musicPreviewTimer.isActive()) {
        stopMusicPreview();
        return;
    }
    const QString file = players_->playlist.Memo1.value(0);
    // An empty path unticks the button without a message, while a reason from unplayable is shown.
    // The button is checkable and has already toggled itself on the click, hence the explicit
    // setChecked(false).
    if (const QString why = file.isEmpty() ? QString() : unplayable(file); file.isEmpty() || !why.isEmpty()) {
        musicPreviewButton->setChecked(false);
        if (!why.isEmpty())
            previewFailed(file, why);
        return;
    }
    musicPreview->setSource(QUrl::fromLocalFile(file));
    Players::SetMPVolume(musicPreview, form3_->ScrollBar2->value());
    musicPreview->play();
    musicPreviewButton->setChecked(true);
    musicPreviewTimer.start();
}

// "Остановить звук" silences the previews too: whoever asks for silence wants all of it.
void SoundControls::stopPreviews()
{
    // MPlay(true) enables widgets whatever their earlier state, so it is called only if a preview
    // had locked them.
    if (previewing_)
        MPlay(true);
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
    const SettingsWindow *f = form3_;
    c.programDir = f->sharedValues().programDir;
    c.voice = f->sRadioButton3->isChecked();
    c.breakInstead = f->CheckBox7->isChecked();
    c.shemNum = f->sharedValues().shem_num;
    c.schemeCount = f->sharedValues().spisok.rowCount();
    // The four arrays run in parallel: index 1 stands for RadioButton3, RadioButton4, ComboBox2
    // and Memo3. Reordering one of them alone would mix the settings of different sounds.
    const std::array<QRadioButton *, 3> chosen{f->RadioButton1, f->RadioButton3, f->RadioButton5};
    const std::array<QRadioButton *, 3> random{f->RadioButton2, f->RadioButton4, f->RadioButton6};
    const std::array<QComboBox *, 3> pickers{f->ComboBox1, f->ComboBox2, f->ComboBox3};
    const std::array<const QStringList *, 3> lists{&f->Memo2, &f->Memo3, &f->Memo4};
    for (int i = 0; i < 3; ++i)
        c.kinds[i] = {chosen[i]->isChecked(), random[i]->isChecked(), pickers[i]->currentIndex(), pickers[i]->currentText(),
                      *lists[i]};
    return c;
}

PlayerInputs SoundControls::inputs() const
{
    SettingsWindow *f = form3_;
    // The functions read the widgets at call time, so changes on the form count without another
    // setInputs. They hold this object and the window by pointer and must not be called after
    // either is gone. The order is positional, and the two check box readers, like the two scroll
    // bar readers, return the same type, so the compiler may not notice a swap.
    return {[this] { return choice(); }, [f] { return f->CheckBox1->isChecked(); }, [f] { return f->CheckBox3->isChecked(); },
            [f] { return f->ScrollBar1->value(); }, [f] { return f->ScrollBar2->value(); }};
}

// The argument is false when a preview is about to start and true once it is over. previewing_ is
// cleared before stop() and the empty source, so the status changes these cause are not taken for
// the end of a preview.
void SoundControls::MPlay(bool a)
{
    previewing_ = false;
    MediaPlayer1->stop();
    MediaPlayer1->setSource(QUrl());
    for (QWidget *w : {static_cast<QWidget *>(form3_->SpeedButton4), static_cast<QWidget *>(form3_->SpeedButton5),
                       static_cast<QWidget *>(form3_->SpeedButton6), static_cast<QWidget *>(form3_->ComboBox1),
                       static_cast<QWidget *>(form3_->ComboBox2), static_cast<QWidget *>(form3_->ComboBox3)})
        w->setEnabled(a);
    if (a && !form3_->sRadioButton3->isChecked())
        for (QWidget *w : {form3_->ComboBox1, form3_->ComboBox2, form3_->ComboBox3})
            w->setEnabled(false);   // bell mode: only the ▶ are for use
}

void SoundControls::SpeedButtonClick(int kind)
{
    MPlay(false);
    const QString file = previewFile(QLatin1String(kSoundKinds[kind]), choice());
    const QString why = file.isEmpty() ? QString() : unplayable(file);
    if (file.isEmpty() || !why.isEmpty()) {
        MPlay(true);
        if (!why.isEmpty())
            previewFailed(file, why);
        return;
    }
    // Set before setSource and play, since a failure reported during those calls would otherwise
    // be dropped and the widgets would stay locked.
    previewing_ = true;
    previewFile_ = file;
    MediaPlayer1->setSource(QUrl::fromLocalFile(file));
    Players::SetMPVolume(MediaPlayer1, form3_->ScrollBar1->value());
    MediaPlayer1->play();
}

// The error handler and this slot both test and clear previewing_, so a failure that raises both
// signals is shown once, by whichever comes first.
void SoundControls::MediaPlayer1Notify(QMediaPlayer::MediaStatus status)
{
    if (!previewing_ || (status != QMediaPlayer::EndOfMedia && status != QMediaPlayer::InvalidMedia))
        return;
    previewing_ = false;
    if (status == QMediaPlayer::InvalidMedia)
        previewFailed(previewFile_, MediaPlayer1->errorString().isEmpty() ? QStringLiteral("файл не воспроизводится")
                                                                           : MediaPlayer1->errorString());
    // Not from inside the player's own report.
    QMetaObject::invokeMethod(this, [this] { MPlay(true); }, Qt::QueuedConnection);
}

void SoundControls::ScrollBar1Scroll(int position)
{
    Players::SetMPVolume(players_->MediaPlayer1, position);
    Players::SetMPVolume(MediaPlayer1, position);   // the preview too: volumes are set by ear
}

void SoundControls::ScrollBar2Scroll(int position)
{
    Players::SetMPVolume(players_->MediaPlayer2, position);
    Players::SetMPVolume(musicPreview, position);
}

} // namespace zv
