/*
 * Builds the announcement form and keeps its controls in step with the school day's announcements.
 * A press on preview or announce goes through send(), which takes a draft() of the controls and
 * hands it over; a refusal returned at once is shown there, while other outcomes arrive through
 * the signals connected in the constructor. updateControls() derives the character count, the
 * announce button's caption and the enabled states from the current controls alone, so it can run
 * at any time once all widgets exist. Rows of the list match kept() by position, and removal
 * relies on that.
 */
#include "ui/announce/announcewindow.h"

#include "core/programpaths.h"
#include "core/speech.h"
#include "day/schoolday.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zv {

namespace {
// Returns the widget in its own type, so it can be created, named for screen readers and assigned
// in one expression.
template <typename W>
W *named(W *w, const QString &name)
{
    w->setAccessibleName(name);
    return w;
}
} // namespace

// The day and its announcements are held by reference, so the school day must outlive the window.
AnnounceWindow::AnnounceWindow(SchoolDay &day, QWidget *parent)
    : QWidget(parent, Qt::Window), day_(day), announcements_(day.announcements()),
      chooseFile_([](QWidget *p, const QString &folder) {
          return QFileDialog::getOpenFileName(p, QStringLiteral("Звуковой файл объявления"), folder,
                                              QStringLiteral("Звуки (*.mp3 *.wav *.ogg *.oga *.flac *.m4a);;Все файлы (*)"));
      })
{
    setWindowTitle(QStringLiteral("Объявление"));
    setAccessibleName(QStringLiteral("Объявление"));
    auto *layout = new QVBoxLayout(this);
    setMinimumWidth(520);

    auto *what = new QGroupBox(QStringLiteral("Что объявить"), this);
    auto *whatGrid = new QGridLayout(what);
    textChoice = named(new QRadioButton(QStringLiteral("Текст"), what), QStringLiteral("Текст"));
    soundChoice = named(new QRadioButton(QStringLiteral("Звуковой файл"), what), QStringLiteral("Звуковой файл"));
    // Checked before any signal is connected: updateControls() uses widgets that are created
    // further down.
    textChoice->setChecked(true);
    textEdit = named(new QPlainTextEdit(what), QStringLiteral("Текст объявления"));
    textEdit->setPlaceholderText(QStringLiteral("Например: Уважаемые учителя, после шестого урока — педсовет в актовом зале."));
    // Tab moves on to the next control instead of typing a tab into the text.
    textEdit->setTabChangesFocus(true);
    textEdit->setMinimumHeight(90);
    textCount = named(new QLabel(what), QStringLiteral("Знаков в тексте"));
    speechNote = named(new QLabel(what), QStringLiteral("Синтез речи"));
    speechNote->setWordWrap(true);
    soundCombo = named(new QComboBox(what), QStringLiteral("Файл объявления"));
    soundCombo->setMinimumContentsLength(24);
    // The width follows the 24 characters set above and not the longest item, so a long file name
    // does not widen the window.
    soundCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chooseButton = named(new QPushButton(QStringLiteral("Выбрать…"), what), QStringLiteral("Выбрать звуковой файл"));
    whatGrid->addWidget(textChoice, 0, 0, Qt::AlignTop);
    whatGrid->addWidget(textEdit, 0, 1, 1, 2);
    whatGrid->addWidget(textCount, 1, 1, 1, 2, Qt::AlignRight);
    whatGrid->addWidget(speechNote, 2, 0, 1, 3);
    whatGrid->addWidget(soundChoice, 3, 0);
    whatGrid->addWidget(soundCombo, 3, 1);
    whatGrid->addWidget(chooseButton, 3, 2);
    whatGrid->setColumnStretch(1, 1);
    layout->addWidget(what);

    auto *when = new QGroupBox(QStringLiteral("Когда"), this);
    auto *whenRow = new QHBoxLayout(when);
    nowChoice = named(new QRadioButton(QStringLiteral("Сейчас"), when), QStringLiteral("Сейчас"));
    atChoice = named(new QRadioButton(QStringLiteral("Сегодня в"), when), QStringLiteral("Сегодня в"));
    nowChoice->setChecked(true);
    timeEdit = named(new QTimeEdit(when), QStringLiteral("Время объявления"));
    timeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    whenRow->addWidget(nowChoice);
    whenRow->addSpacing(12);
    whenRow->addWidget(atChoice);
    whenRow->addWidget(timeEdit);
    whenRow->addStretch(1);
    layout->addWidget(when);
    // Each pair is a group of its own: the two groups' buttons share a parent layout only visually.
    for (auto pair : {std::pair{textChoice, soundChoice}, std::pair{nowChoice, atChoice}}) {
        auto *group = new QButtonGroup(this);
        group->addButton(pair.first);
        group->addButton(pair.second);
    }

    auto *buttons = new QHBoxLayout;
    previewButton = named(new QPushButton(QStringLiteral("Прослушать"), this), QStringLiteral("Прослушать"));
    announceButton = named(new QPushButton(QStringLiteral("Объявить"), this), QStringLiteral("Объявить"));
    announceButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(previewButton);
    buttons->addWidget(announceButton);
    layout->addLayout(buttons);
    status = named(new QLabel(this), QStringLiteral("Сообщение"));
    status->setWordWrap(true);
    // Room for two lines from the start, so nothing moves under the pointer when a message comes.
    status->setMinimumHeight(2 * status->fontMetrics().lineSpacing());
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(status);

    auto *today = new QGroupBox(QStringLiteral("Объявления на сегодня"), this);
    auto *todayLayout = new QVBoxLayout(today);
    keptList = named(new QListWidget(today), QStringLiteral("Объявления на сегодня"));
    keptList->setMinimumHeight(80);
    // Long entries end in an ellipsis instead of scrolling sideways; showKept() puts the text or
    // file in the tooltip.
    keptList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keptList->setTextElideMode(Qt::ElideRight);
    removeButton = named(new QPushButton(QStringLiteral("Удалить"), today), QStringLiteral("Удалить объявление"));
    todayLayout->addWidget(keptList);
    todayLayout->addWidget(removeButton, 0, Qt::AlignRight);
    layout->addWidget(today);
    auto *close = named(new QPushButton(QStringLiteral("Закрыть"), this), QStringLiteral("Закрыть"));
    layout->addWidget(close, 0, Qt::AlignRight);

    connect(textEdit, &QPlainTextEdit::textChanged, this, &AnnounceWindow::updateControls);
    // Checking one button of a pair unchecks the other, so both toggle and updateControls() runs
    // twice with the same result.
    for (QRadioButton *b : {textChoice, soundChoice, nowChoice, atChoice})
        connect(b, &QRadioButton::toggled, this, &AnnounceWindow::updateControls);
    connect(keptList, &QListWidget::currentRowChanged, this, &AnnounceWindow::updateControls);
    connect(chooseButton, &QPushButton::clicked, this, [this] {
        const QString file = chooseFile_(this, ProgramPaths(day_.programDir()).announcementSoundDir());
        // The dialog was cancelled: the choice and the file selected before stay.
        if (file.isEmpty())
            return;
        // Picking a file also switches from text to sound, so the draft will hold the file just
        // chosen.
        soundChoice->setChecked(true);
        showSounds(file);
    });
    connect(previewButton, &QPushButton::clicked, this, [this] { send(true); });
    connect(announceButton, &QPushButton::clicked, this, [this] { send(false); });
    connect(removeButton, &QPushButton::clicked, this, [this] {
        // Only a failure is shown here; the list is redrawn by showKept() when keptChanged
        // arrives.
        if (const QString err = announcements_.remove(keptList->currentRow()); !err.isEmpty())
            showStatus(err, true);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(&announcements_, &Announcements::keptChanged, this, &AnnounceWindow::showKept);
    connect(&announcements_, &Announcements::accepted, this, [this](const QString &note) { showStatus(note, false); });
    connect(&announcements_, &Announcements::refused, this, [this](const QString &why) { showStatus(why, true); });
    // Both changes run updateControls(), which disables preview and announce while speech is
    // prepared. The end of preparing sets no status, so a message from accepted or refused is not
    // wiped out.
    connect(&announcements_, &Announcements::preparingChanged, this, [this](bool on) {
        if (on)
            showStatus(QStringLiteral("Готовится речь…"), false);
        updateControls();
    });
    // The first filling comes after all widgets are built, because showSounds() and showKept()
    // both end in updateControls().
    showSounds();
    showKept();
    showSpeech();
    updateControls();
}

void AnnounceWindow::open()
{
    // The current item's data is passed back in to keep the selection. Without it, a file chosen
    // elsewhere would vanish from the rebuilt list, as only its path in the combo remembers it.
    showSounds(soundCombo->currentData().toString());
    showKept();
    showSpeech();
    showStatus({}, false);
    const QTime now = day_.now().time();
    // Seconds are dropped before the five minutes are added: 10:42:37 gives 10:47.
    timeEdit->setTime(QTime(now.hour(), now.minute()).addSecs(5 * 60));
    show();
    raise();
    activateWindow();
    (textChoice->isChecked() ? static_cast<QWidget *>(textEdit) : soundCombo)->setFocus();
}

// Fills only the fields that the checked buttons call for. Text typed before switching to a sound
// file stays in the editor but is not sent, and for "now" the time keeps its default value.
AnnouncementDraft AnnounceWindow::draft() const
{
    AnnouncementDraft d;
    if (soundChoice->isChecked())
        d.sound = soundCombo->currentData().toString();
    else
        d.text = textEdit->toPlainText();
    if (atChoice->isChecked())
        d.at = timeEdit->time();
    return d;
}

void AnnounceWindow::send(bool preview)
{
    const AnnouncementDraft d = draft();
    // An empty string means there was no refusal at once. Nothing is shown in that case, since the
    // status then comes by the accepted, refused or preparingChanged signal.
    const QString refusal = preview ? announcements_.preview(d) : announcements_.announce(d);
    if (!refusal.isEmpty())
        showStatus(refusal, true);
}

void AnnounceWindow::showKept()
{
    // Clearing also drops the current row, so an old row number cannot come to point at a
    // different announcement after the list changes.
    keptList->clear();
    // The order of kept() must be preserved: the remove button passes the list's row number
    // straight to remove(), so sorting the items here would delete the wrong one.
    for (const Announcement &a : announcements_.kept()) {
        keptList->addItem(a.at.toString(QStringLiteral("HH:mm")) + QStringLiteral(" — ") + a.caption());
        keptList->item(keptList->count() - 1)->setToolTip(a.text.isEmpty() ? a.file : a.text);
    }
    updateControls();
}

void AnnounceWindow::showSounds(const QString &select)
{
    soundCombo->clear();
    // Each item carries the value to send as its data: the name itself here, the full path for a
    // file from elsewhere. draft() reads the data, not the visible caption.
    for (const QString &name : announcements_.soundNames())
        soundCombo->addItem(name, name);
    // A file chosen elsewhere is offered by its name, and sent by its full path.
    if (select.contains(QLatin1Char('/')) && soundCombo->findData(select) < 0)
        soundCombo->addItem(QFileInfo(select).fileName(), select);
    // With no match the first item stays selected, since Qt makes the first item added to an empty
    // combo box current. If there are no items the index is -1, and updateControls() disables
    // sending for the sound choice.
    if (const int at = soundCombo->findData(select); at >= 0)
        soundCombo->setCurrentIndex(at);
    updateControls();
}

void AnnounceWindow::showSpeech()
{
    // An empty engine name means that no speech engine is available; the note then gives the
    // reason in red and reserves two lines instead of one.
    const QString engine = announcements_.speechEngine();
    speechNote->setText(engine.isEmpty() ? announcements_.speechMissing() : QStringLiteral("Текст читает %1.").arg(engine));
    speechNote->setStyleSheet(engine.isEmpty() ? QStringLiteral("color: #a00000;") : QString());
    // A window does not grow for a wrapped label by itself: the note keeps the room it needs.
    speechNote->setMinimumHeight((engine.isEmpty() ? 2 : 1) * speechNote->fontMetrics().lineSpacing());
}

void AnnounceWindow::showStatus(const QString &text, bool trouble)
{
    status->setText(text);
    status->setStyleSheet(trouble ? QStringLiteral("color: #a00000;") : QString());
}

void AnnounceWindow::updateControls()
{
    // size() counts UTF-16 units, spaces included, so a character outside the basic plane, such as
    // an emoji, counts as two or more.
    const int chars = int(textEdit->toPlainText().size());
    textCount->setText(QStringLiteral("%1 из %2 знаков").arg(chars).arg(kMaxSpeechChars));
    textCount->setStyleSheet(chars > kMaxSpeechChars ? QStringLiteral("color: #a00000;") : QString());
    const bool text = textChoice->isChecked();
    textEdit->setEnabled(text);
    soundCombo->setEnabled(!text);
    timeEdit->setEnabled(atChoice->isChecked());
    // One button serves both cases: its caption follows the time choice, and draft() adds the
    // time.
    announceButton->setText(atChoice->isChecked() ? QStringLiteral("Запланировать") : QStringLiteral("Объявить"));
    const bool idle = !announcements_.preparing();
    // Text of spaces and line breaks alone does not count as ready; for a sound, some item must be
    // selected.
    const bool ready = text ? !textEdit->toPlainText().trimmed().isEmpty() : soundCombo->currentIndex() >= 0;
    previewButton->setEnabled(idle && ready);
    announceButton->setEnabled(idle && ready);
    // The row is -1 when nothing is selected, so remove() is not called from the button without a
    // valid row.
    removeButton->setEnabled(keptList->currentRow() >= 0);
}

} // namespace zv
