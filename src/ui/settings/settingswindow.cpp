/*
 * Builds the settings window and keeps its controls and the school day in step. showSettings()
 * writes options into the controls; a changed control runs publishSettings(), which sends
 * controlsSettings() to the day, and the showing_ flag keeps the first from setting off the
 * second. Schemes arrive through onListLoaded(), which selects a row and loads its table into the
 * grid; gridScheme_ names the scheme the grid holds. Saving the options, changing the source and
 * closing first settle unsaved edits and stop when that fails. Closing then lets the day resume
 * with the selected scheme.
 */
#include "ui/settings/settingswindow.h"

#include "core/settingsstore.h"
#include "ui/common/icons.h"
#include "ui/common/windowsystem.h"
#include "ui/settings/namedcombo.h"
#include "ui/settings/soundcontrols.h"
#include "ui/settings/toggleswitch.h"
#include "ui/settings/daysoffeditor.h"
#include "ui/settings/specialdayseditor.h"
#include "ui/settings/passwordbox.h"
#include "ui/settings/weekgrid.h"

#include <QSysInfo>
#include <QCheckBox>
#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {
// The entries in the order shown, for showSettings() to compare with the day's voice names.
QStringList pickerItems(const QComboBox *picker)
{
    QStringList items;
    for (int i = 0; i < picker->count(); ++i)
        items << picker->itemText(i);
    return items;
}

QScrollBar *volumeBar(QWidget *parent)
{
    auto *bar = new QScrollBar(Qt::Horizontal, parent);
    // The labels show a tenth of the value, 0 to 100: an arrow step of 10 moves the shown number
    // by 1, a page step of 100 by 10.
    bar->setRange(0, 1000);
    bar->setSingleStep(10);
    bar->setPageStep(100);
    // A volume, not a view: the right arrow key and the wheel turned up make it louder.
    bar->setInvertedControls(false);
    return bar;
}
} // namespace

// The order of the steps matters: first the widgets, then the signals that work inside the window,
// then the first filling from the day, and last the connections to publishSettings(). Connected
// earlier, the filling itself would send the day options that are half defaults.
SettingsWindow::SettingsWindow(SchoolDay &day, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), day_(day)
{
    setWindowTitle(QStringLiteral("Расписание звонков"));
    setFont(windowFont());
    installNamedComboAccessibility();   // before any list exists: interfaces are cached
    setWindowIcon(programIcon());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    content_ = new QWidget(this);
    auto *root = new QVBoxLayout(content_);

    // The settings group in three columns, so both groups fit the designed height even in a wider
    // fallback font: source, server and colour | the options | volume over the sounds.
    settingsGroup = new QGroupBox(QStringLiteral("Настройки"), this);
    auto *grid = new QGridLayout(settingsGroup);
    grid->setSpacing(4);
    // Adding the group to the layout of content_ makes it a child of content_, although it was
    // created on this window.
    root->addWidget(settingsGroup);

    sourceGroup = new QGroupBox(QStringLiteral("Загружать расписание"), settingsGroup);
    auto *sourceRow = new QHBoxLayout(sourceGroup);
    serverSourceLabel = new QLabel(QStringLiteral("Сервер"), sourceGroup);
    localSourceSwitch = new ToggleSwitch(sourceGroup);
    localSourceSwitch->setChecked(true);
    localSourceLabel = new QLabel(QStringLiteral("Локально"), sourceGroup);
    sourceRow->addStretch();
    sourceRow->addWidget(serverSourceLabel);
    sourceRow->addWidget(localSourceSwitch);
    sourceRow->addWidget(localSourceLabel);
    sourceRow->addStretch();
    grid->addWidget(sourceGroup, 0, 0);

    serverGroup = new QGroupBox(QStringLiteral("Сервер"), settingsGroup);
    auto *serverGrid = new QGridLayout(serverGroup);
    serverAddressEdit = new QLineEdit(serverGroup);
    serverPortEdit = new QLineEdit(serverGroup);
    serverGrid->addWidget(new QLabel(QStringLiteral("Адрес (IP)"), serverGroup), 0, 0);
    serverGrid->addWidget(serverAddressEdit, 0, 1);
    serverGrid->addWidget(new QLabel(QStringLiteral("Порт"), serverGroup), 1, 0);
    serverGrid->addWidget(serverPortEdit, 1, 1);
    // What the school server's page of computers calls this one.
    computerNameEdit = new QLineEdit(serverGroup);
    computerNameEdit->setMaxLength(kMaxComputerName);
    // Only a hint while the field is empty: controlsSettings() still reads an empty name, not the
    // host's.
    computerNameEdit->setPlaceholderText(QSysInfo::machineHostName());
    computerNameEdit->setToolTip(QStringLiteral("Так этот компьютер называется на странице компьютеров школьного "
                                                "сервера; если пусто, то по имени хоста"));
    serverGrid->addWidget(new QLabel(QStringLiteral("Имя компьютера"), serverGroup), 2, 0);
    serverGrid->addWidget(computerNameEdit, 2, 1);
    addressNotice = new QLabel(serverGroup);
    addressNotice->setObjectName(QStringLiteral("addressNotice"));   // its accessible name is its text
    addressNotice->setWordWrap(true);
    addressNotice->setStyleSheet(QStringLiteral("color: #b00000"));
    addressNotice->hide();
    serverGrid->addWidget(addressNotice, 3, 0, 1, 2);
    // textEdited comes from typing only, so showSettings() can put the kept address into the field
    // without hiding the notice about it.
    connect(serverAddressEdit, &QLineEdit::textEdited, addressNotice, &QLabel::hide);
    grid->addWidget(serverGroup, 1, 0);

    textColourGroup = new QGroupBox(QStringLiteral("Цвет текста на панели задач"), settingsGroup);
    auto *colourRow = new QHBoxLayout(textColourGroup);
    // Radio buttons with the same parent exclude each other. That is why each pair in this window
    // has a group box of its own; in a shared one, choosing a colour would clear another pair's
    // choice.
    whiteTextButton = new QRadioButton(QStringLiteral("Белый"), textColourGroup);
    blackTextButton = new QRadioButton(QStringLiteral("Черный"), textColourGroup);
    whiteTextButton->setChecked(true);
    colourRow->addWidget(whiteTextButton);
    colourRow->addWidget(blackTextButton);
    passwordBox = new PasswordBox(day_.passwordGuard(), settingsGroup);
    // The box only says why it failed; telling the user goes through the day, like the window's
    // other messages.
    connect(passwordBox, &PasswordBox::failed, this,
            [this](const QString &why) { day_.tell({Problem::Kind::Message, why, QStringLiteral("пароль")}); });
    auto *lowerLeft = new QVBoxLayout;
    lowerLeft->addWidget(textColourGroup);
    lowerLeft->addWidget(passwordBox);
    lowerLeft->addStretch();
    grid->addLayout(lowerLeft, 2, 0);

    auto *options = new QVBoxLayout;
    announceCheck = new QCheckBox(QStringLiteral("Оповещение"), settingsGroup);
    announceModeGroup = new QGroupBox(settingsGroup);
    auto *modeRow = new QHBoxLayout(announceModeGroup);
    voiceModeButton = new QRadioButton(QStringLiteral("Голос"), announceModeGroup);
    bellModeButton = new QRadioButton(QStringLiteral("Звонок"), announceModeGroup);
    voiceModeButton->setChecked(true);
    modeRow->addWidget(voiceModeButton);
    modeRow->addWidget(bellModeButton);
    // Stays hidden until updateSoundGroups() finds announcements switched on.
    announceModeGroup->hide();
    sidePanelCheck = new QCheckBox(QStringLiteral("Отображать боковую панель"), settingsGroup);
    stripCheck = new QCheckBox(QStringLiteral("Информация на панели задач"), settingsGroup);
    musicCheck = new QCheckBox(QStringLiteral("Музыка во время перемены"), settingsGroup);
    musicCheck->setToolTip(QStringLiteral("Поместите любые mp3 файлы в папку music"));
    zeroLessonCheck = new QCheckBox(QStringLiteral("Есть нулевой урок"), settingsGroup);
    autostartCheck = new QCheckBox(QStringLiteral("Автозапуск"), settingsGroup);
    breakInsteadCheck = new QCheckBox(QStringLiteral("Перемена вместо окончания уроков"), settingsGroup);
    options->addWidget(announceCheck);
    options->addWidget(announceModeGroup);
    for (QCheckBox *c : {sidePanelCheck, stripCheck, musicCheck, zeroLessonCheck, autostartCheck, breakInsteadCheck})
        options->addWidget(c);
    // Under the music: it levels the bells, the voices and the music alike.
    levellingCheck = new QCheckBox(QStringLiteral("Выравнивать громкость"), settingsGroup);
    levellingCheck->setToolTip(QStringLiteral("Все звонки, голоса и музыка звучат одинаково громко; файлы не меняются"));
    // The music box is at index 4, after announcements, their mode, the side panel and the strip,
    // so this one goes in at 5 and the rest move down.
    options->insertWidget(options->indexOf(musicCheck) + 1, levellingCheck);
    options->addStretch();
    // Spans rows 0 to 2, beside the source, the server and the colour with the password.
    grid->addLayout(options, 0, 1, 3, 1);

    // Volume: a label and its bar on one line.
    volumeGroup = new QGroupBox(QStringLiteral("Громкость"), settingsGroup);
    // setPlayers() fetches this layout again and hands it to SoundControls, so it has to remain a
    // QGridLayout.
    auto *volumes = new QGridLayout(volumeGroup);
    bellVolumeLabel = new QLabel(volumeGroup);
    bellVolumeLabel->setObjectName(QStringLiteral("bellVolumeLabel"));   // its accessible name is its text
    bellVolumeBar = volumeBar(volumeGroup);
    musicVolumeLabel = new QLabel(volumeGroup);
    musicVolumeLabel->setObjectName(QStringLiteral("musicVolumeLabel"));
    musicVolumeBar = volumeBar(volumeGroup);
    volumes->addWidget(bellVolumeLabel, 0, 0);
    volumes->addWidget(bellVolumeBar, 0, 1);
    volumes->addWidget(musicVolumeLabel, 1, 0);
    volumes->addWidget(musicVolumeBar, 1, 1);
    volumes->setColumnStretch(1, 1);
    grid->addWidget(volumeGroup, 0, 2);

    // Each sound on one line: chosen or random, the list, the preview.
    soundGroup = new QGroupBox(QStringLiteral("Звук"), settingsGroup);
    auto *sounds = new QVBoxLayout(soundGroup);
    // Builds one kind's line and stores its four widgets in the members passed by reference. It
    // returns the group box, which the caller keeps as well.
    const auto soundBox = [&](const QString &title, QRadioButton *&chosen, QRadioButton *&random, QComboBox *&picker,
                              QToolButton *&preview) {
        auto *box = new QGroupBox(title, soundGroup);
        auto *line = new QGridLayout(box);
        chosen = new QRadioButton(QStringLiteral("Выбранное"), box);
        random = new QRadioButton(QStringLiteral("Случайное"), box);
        picker = new QComboBox(box);
        picker->setMinimumWidth(100);
        preview = new QToolButton(box);
        preview->setText(QStringLiteral("▶"));
        line->addWidget(chosen, 0, 0);
        line->addWidget(random, 0, 1);
        line->addWidget(picker, 0, 2);
        line->addWidget(preview, 0, 3);
        line->setColumnStretch(2, 1);
        sounds->addWidget(box);
        return box;
    };
    beginSoundGroup = soundBox(QStringLiteral("Начало урока"), beginChosenButton, beginRandomButton, beginVoicePicker, beginPreviewButton);
    breakSoundGroup = soundBox(QStringLiteral("Перемена"), breakChosenButton, breakRandomButton, breakVoicePicker, breakPreviewButton);
    endSoundGroup = soundBox(QStringLiteral("Окончание уроков"), endChosenButton, endRandomButton, endVoicePicker, endPreviewButton);
    // Starts beside the server group and spans two rows, so the three sounds can be taller than
    // it.
    grid->addWidget(soundGroup, 1, 2, 2, 1);

    saveSettingsButton = new QPushButton(QStringLiteral("Сохранить"), settingsGroup);
    grid->addWidget(saveSettingsButton, 3, 0, 1, 3);
    // What the signals given by hand are for, where the options of the sound are set.
    auto *drillNote = new QLabel(QStringLiteral("«Тревога» — для учебных тревог, резерва и объявлений; она не заменяет "
                                                "сертифицированную систему пожарной сигнализации и оповещения здания."),
                                 settingsGroup);
    drillNote->setObjectName(QStringLiteral("drillNote"));   // its accessible name is its text
    drillNote->setWordWrap(true);
    grid->addWidget(drillNote, 4, 0, 1, 3);
    // Row 2 takes the spare height, which leaves the save button and the note at the bottom at
    // their own height.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);

    // The bell-schedule group.
    scheduleGroup = new QGroupBox(QStringLiteral("Расписание звонков"), this);
    auto *gl = new QVBoxLayout;
    inTurnCheck = new QCheckBox(QStringLiteral("Проигрывать схемы по порядку"), scheduleGroup);
    schemeListView = new QTreeView(scheduleGroup);
    schemeListView->setModel(day_.schemeListModel());
    schemeListView->setRootIsDecorated(false);
    schemeListView->setSelectionMode(QAbstractItemView::SingleSelection);
    schemeListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    schemeListView->header()->setStretchLastSection(false);
    schemeListView->setColumnWidth(0, 220);
    schemeListView->setFixedWidth(240);
    newSchemeEdit = new QLineEdit(scheduleGroup);
    addSchemeButton = new QToolButton(scheduleGroup);
    addSchemeButton->setText(QStringLiteral("+"));
    addSchemeButton->setToolTip(QStringLiteral("Добавить расписание"));
    schemeListMenu = new QMenu(schemeListView);
    deleteSchemeAction = schemeListMenu->addAction(QStringLiteral("Удалить"));
    // The tab widget takes the grid over below, but its todayLine() is placed apart, in the left
    // column under the days off, and so stays in sight on both tabs.
    weekGrid = new WeekGrid(day_, scheduleGroup);
    auto *add = new QHBoxLayout;
    add->addWidget(newSchemeEdit);
    add->addWidget(addSchemeButton);
    gl->addWidget(inTurnCheck);
    gl->addWidget(schemeListView, 1);
    gl->addLayout(add);
    daysOffEditor = new DaysOffEditor(day_, scheduleGroup);
    gl->addWidget(daysOffEditor);
    gl->addWidget(weekGrid->todayLine());
    auto *scheduleRow = new QHBoxLayout(scheduleGroup);
    scheduleRow->addLayout(gl);
    // The week's grid and, beside it, the days that ring otherwise.
    auto *schedulePages = new QTabWidget(scheduleGroup);
    schedulePages->setAccessibleName(QStringLiteral("Неделя или особые дни"));
    schedulePages->addTab(weekGrid, QStringLiteral("Неделя"));
    // No member keeps this editor: the tab widget owns it, and it works on the school day
    // directly.
    schedulePages->addTab(new SpecialDaysEditor(day_, schedulePages), QStringLiteral("Особые дни"));
    scheduleRow->addWidget(schedulePages, 1);
    root->addWidget(scheduleGroup, 1);
    connectSchemeControls();

    // The order is begin, break, end, and the index is shared: kinds_[i] goes with s.chosen[i],
    // s.sound[i] and day_.voiceNames()[i]. Changing the order here alone would mix up the sounds
    // of lessons and breaks.
    kinds_ = {{{beginChosenButton, beginRandomButton, beginVoicePicker, beginPreviewButton},
               {breakChosenButton, breakRandomButton, breakVoicePicker, breakPreviewButton},
               {endChosenButton, endRandomButton, endVoicePicker, endPreviewButton}}};
    for (const SoundKind &k : kinds_) {
        // clicked comes from the user, not from setChecked(), so showSettings() does not set this
        // off. The copy of k holds only pointers to widgets.
        connect(k.chosen, &QRadioButton::clicked, this, [this, k] { applySoundMode(k, true); });
        connect(k.random, &QRadioButton::clicked, this, [this, k] { applySoundMode(k, false); });
    }
    // Either choice changes which sound controls can be used. showSettings() has to call
    // updateSoundGroups() itself, since setChecked() emits no clicked.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(announceCheck), static_cast<QAbstractButton *>(voiceModeButton),
                               static_cast<QAbstractButton *>(bellModeButton)})
        connect(b, &QAbstractButton::clicked, this, &SettingsWindow::updateSoundGroups);
    connect(bellVolumeBar, &QScrollBar::valueChanged, this, &SettingsWindow::updateVolumeLabels);
    connect(musicVolumeBar, &QScrollBar::valueChanged, this, &SettingsWindow::updateVolumeLabels);
    connect(saveSettingsButton, &QPushButton::clicked, this, &SettingsWindow::onSaveSettingsClicked);
    updateVolumeLabels();
    soundGroup->hide();

    connect(&day_, &SchoolDay::listLoaded, this, &SettingsWindow::onListLoaded);
    connect(&day_, &SchoolDay::daysOffLoaded, daysOffEditor, &DaysOffEditor::showLoaded);
    // The options as loaded or saved: the controls show them and the list follows their source.
    connect(&day_, &SchoolDay::settingsApplied, this, [this](const Settings &s) {
        showSettings(s);
        gridScheme_.clear();
        applyListMode(s.local);
    });
    finishLayout();
    nameControls();
    showSettings(day_.settings());
    // Has to come before onListLoaded() below, because it clears the grid that the other fills.
    applyListMode(day_.settings().local);
    daysOffEditor->showLoaded();
    // Built after the list was read: the scheme in use is selected and in the grid, as on reading.
    if (day_.source() != Source::None)
        onListLoaded(day_.schemeInUse().isEmpty() ? -1 : day_.schemeNumber() - 1, {});

    // Finds every checkable button in the window, those inside the child editors included. A new
    // check box is therefore connected by itself, but it still needs its line in
    // controlsSettings() and in showSettings().
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        if (b->isCheckable())
            connect(b, &QAbstractButton::toggled, this, &SettingsWindow::publishSettings);
    for (QScrollBar *bar : {bellVolumeBar, musicVolumeBar})
        connect(bar, &QScrollBar::valueChanged, this, &SettingsWindow::publishSettings);
    // textChanged, unlike textEdited, also reports text set by the program; showing_ keeps that
    // quiet while options are being shown.
    for (QLineEdit *edit : {serverAddressEdit, serverPortEdit, computerNameEdit})
        connect(edit, &QLineEdit::textChanged, this, &SettingsWindow::publishSettings);
    for (const auto &k : kinds_)
        connect(k.picker, &QComboBox::currentIndexChanged, this, &SettingsWindow::publishSettings);
    // The filling above was not published, so the day is told once what the controls really hold,
    // for instance when a saved sound is not among the picker's entries.
    publishSettings();
}

SettingsWindow::~SettingsWindow() = default;

// Builds the part that needs the players, which come later than the window. It gets the existing
// widgets in the order begin, break, end, the same as in kinds_.
void SettingsWindow::setPlayers(Players *players)
{
    auto *volumes = qobject_cast<QGridLayout *>(volumeGroup->layout());
    // Fails in a debug build if the volume group is ever given another kind of layout.
    Q_ASSERT(volumes);
    soundControls_ = std::make_unique<SoundControls>(
        SoundWidgets{{beginPreviewButton, breakPreviewButton, endPreviewButton}, {beginVoicePicker, breakVoicePicker, endVoicePicker},
                     announceCheck, bellVolumeBar, musicVolumeBar, volumes, volumeGroup},
        day_, players);
}

// Sends the day the complete options after a change, not just the one that changed. These are not
// saved yet: settleOptionEdits() compares them with the applied ones on closing.
void SettingsWindow::publishSettings()
{
    if (!showing_)
        day_.setSettings(controlsSettings());
}

// Reads all options from the controls, unchecked; checkSettings() judges them before saving. An
// option left out here would keep its default in everything published, compared and saved, so each
// one needs a line both here and in showSettings().
Settings SettingsWindow::controlsSettings() const
{
    Settings s;
    s.local = localSourceSwitch->isChecked();
    s.announce = announceCheck->isChecked();
    s.voice = voiceModeButton->isChecked();
    s.ip = serverAddressEdit->text();
    s.port = serverPortEdit->text();
    // Cleaned on the way out rather than in the field, so typing is not disturbed while the day
    // gets the cleaned name.
    s.computerName = cleanComputerName(computerNameEdit->text());
    s.colour = whiteTextButton->isChecked() ? TextColour::White : TextColour::Black;
    s.sidePanel = sidePanelCheck->isChecked();
    s.strip = stripCheck->isChecked();
    s.music = musicCheck->isChecked();
    s.bellVolume = bellVolumeBar->value();
    s.musicVolume = musicVolumeBar->value();
    s.zeroLesson = zeroLessonCheck->isChecked();
    for (int i = 0; i < 3; ++i) {
        s.chosen[i] = kinds_[i].chosen->isChecked();
        // Empty when the picker has no entries.
        s.sound[i] = kinds_[i].picker->currentText();
    }
    s.autostart = autostartCheck->isChecked();
    s.inTurn = inTurnCheck->isChecked();
    s.breakInstead = breakInsteadCheck->isChecked();
    s.levelling = levellingCheck->isChecked();
    return s;
}

// The reverse of controlsSettings(), and silent: whoever wants the day to know the result calls
// publishSettings() afterwards. The pickers are filled first, because a sound can only be selected
// once its entry is there.
void SettingsWindow::showSettings(const Settings &s)
{
    // Only the end: the controls pass through mixed states on the way.
    const QScopedValueRollback quiet(showing_, true);
    for (int i = 0; i < 3; ++i) {
        QComboBox *picker = kinds_[i].picker;
        // Refilled only when the names differ, so an unchanged list is not torn down each time
        // options are applied.
        if (!std::ranges::equal(day_.voiceNames()[i], pickerItems(picker))) {
            picker->clear();
            picker->addItems(day_.voiceNames()[i]);
        }
    }
    announceCheck->setChecked(s.announce);
    (s.voice ? voiceModeButton : bellModeButton)->setChecked(true);
    // Runs after the voice or bell mode is set, since both this and applySoundMode() below read
    // voiceModeButton to decide what is enabled.
    updateSoundGroups();
    serverAddressEdit->setText(s.ip);
    serverPortEdit->setText(s.port);
    computerNameEdit->setText(s.computerName);
    applyColour(s.colour);
    sidePanelCheck->setChecked(s.sidePanel);
    stripCheck->setChecked(s.strip);
    musicCheck->setChecked(s.music);
    bellVolumeBar->setValue(s.bellVolume);
    musicVolumeBar->setValue(s.musicVolume);
    zeroLessonCheck->setChecked(s.zeroLesson);
    for (int i = 0; i < 3; ++i) {
        const SoundKind &k = kinds_[i];
        applySoundMode(k, s.chosen[i]);
        // The saved sound is a name, while the picker wants a position, which voiceIndex() works
        // out from the same list the picker was filled with.
        k.picker->setCurrentIndex(voiceIndex(day_.voiceNames()[i], s.sound[i]));
    }
    autostartCheck->setChecked(s.autostart);
    inTurnCheck->setChecked(s.inTurn);
    breakInsteadCheck->setChecked(s.breakInstead);
    levellingCheck->setChecked(s.levelling);
    updateVolumeLabels();
    localSourceSwitch->setChecked(s.local);
}

// Checks one button of the pair, which releases the other, and enables what fits the choice. The
// conditions are the same as in updateSoundGroups() and have to be changed together.
void SettingsWindow::applySoundMode(const SoundKind &k, bool chosen)
{
    (chosen ? k.chosen : k.random)->setChecked(true);
    const bool voice = voiceModeButton->isChecked();
    k.picker->setEnabled(voice && chosen);
    // With voices, a random choice turns the preview off, and so does an empty picker; a chosen
    // sound with two files turns it on. With bells the preview is always on, whatever the picker
    // holds.
    k.preview->setEnabled(!voice || (chosen && k.picker->count() > 0));
}

void SettingsWindow::applyColour(TextColour colour)
{
    if (colour == TextColour::White)
        whiteTextButton->setChecked(true);
    else if (colour == TextColour::Black)
        blackTextButton->setChecked(true);
}

void SettingsWindow::updateVolumeLabels()
{
    // Whole numbers only: a bar at 755 reads as 75.
    bellVolumeLabel->setText(QStringLiteral("Оповещение - ") + QString::number(bellVolumeBar->value() / 10));
    musicVolumeLabel->setText(QStringLiteral("Музыка - ") + QString::number(musicVolumeBar->value() / 10));
}

// Called when the user changes announcements or their mode, and by showSettings(). With
// announcements off, both the mode and the sounds are hidden, but their settings stay in the
// controls and are still read and saved.
void SettingsWindow::updateSoundGroups()
{
    announceModeGroup->setVisible(announceCheck->isChecked());
    // In bell mode the kinds' ▶ stay, to hear the bells; the voice controls rest.
    soundGroup->setVisible(announceCheck->isChecked());
    const bool voice = voiceModeButton->isChecked();
    for (const SoundKind &k : kinds_) {
        k.chosen->setEnabled(voice);
        k.random->setEnabled(voice);
        // A picker makes sense only for a chosen voice; with a random one it keeps its entry but
        // cannot be changed.
        k.picker->setEnabled(voice && k.chosen->isChecked());
        k.preview->setEnabled(!voice || (k.chosen->isChecked() && k.picker->count() > 0));
    }
}

// Returns true only when the options were saved, which settleOptionEdits() passes on to
// closeEvent(): after a refusal, a failure or a decision to stay, the window remains open.
bool SettingsWindow::onSaveSettingsClicked()
{
    // Options that cannot be saved are told before anyone is asked about the grid's edits.
    if (const QString refusal = checkSettings(controlsSettings()).refusal; !refusal.isEmpty()) {
        day_.tell({Problem::Kind::Message, refusal, QStringLiteral("настройки")});
        return false;
    }
    // Applying the saved options clears the grid through settingsApplied, so its edits have to be
    // settled before the save.
    if (!settleGridEdits())
        return false;
    // The schemes cannot be touched while the save changes the list and the grid beneath them;
    // they are enabled again below, after a failure too.
    scheduleGroup->setEnabled(false);
    // The fields show what was kept once the day applies the saved options.
    QString notice;
    const QString err = day_.saveSettings(controlsSettings(), &notice);
    addressNotice->setText(notice);
    // An empty notice takes away the one left by an earlier save.
    addressNotice->setVisible(!notice.isEmpty());
    if (!err.isEmpty())
        day_.tell({Problem::Kind::Message, err, QStringLiteral("настройки")});
    scheduleGroup->setEnabled(true);
    return err.isEmpty();
}

// True when the window may close as far as the options go. The comparison is with
// appliedSettings(), because publishSettings() has already sent the unsaved changes to the day.
bool SettingsWindow::settleOptionEdits()
{
    if (controlsSettings() == day_.appliedSettings())
        return true;
    switch (askToSave(QStringLiteral("Сохранить изменения настроек?"))) {
    case EditsAnswer::Save:
        return onSaveSettingsClicked();
    case EditsAnswer::Drop:
        // Back to the options in effect, so reopening shows what the bells follow.
        showSettings(day_.appliedSettings());
        // showSettings() was silent, so without this call the day would go on holding the dropped
        // changes.
        publishSettings();
        return true;
    case EditsAnswer::Stay:
        break;
    }
    return false;
}

// Switches to the source the toggle shows. The grid's edits belong to the old source and are
// settled first; if the user stays, the day's source is left alone.
void SettingsWindow::applySource()
{
    if (!settleGridEdits())
        return;
    gridScheme_.clear();
    applyListMode(localSourceSwitch->isChecked());
    // Comes last, when the grid is empty and the controls are in the new mode. The window is
    // filled again by onListLoaded().
    day_.applySource();
}

// Takes the row to show, counted from 0, or a negative number for none. gridScheme_ is emptied
// first, because selecting a row in a visible window runs onSchemeChosen(), which would otherwise
// ask about edits of the earlier list.
void SettingsWindow::onListLoaded(int chosen, const QString &told)
{
    gridScheme_.clear();
    if (chosen < 0) {
        // Without a scheme there is no file for the grid to stand for, so it cannot be edited.
        weekGrid->setEnabled(false);
        return;
    }
    weekGrid->setEnabled(true);
    // Selecting alone is not enough: onSchemeChosen() ignores a hidden window, and a row that was
    // current already emits nothing. Hence the explicit load that follows.
    selectScheme(chosen);
    // selectScheme made it the current row: the grid shows it.
    showChosenScheme(told);
}

// Reads a scheme's file into the day's grid and returns how that went. When the source has no path
// for the name, the status is a default one and the grid is left as it was.
LoadStatus SettingsWindow::loadSchemeTable(const QString &name, const QString &told)
{
    const QString path = day_.paths().schemeFile(day_.source(), name);
    if (path.isEmpty())
        return {};
    const LoadStatus st = day_.weekGrid().loadFile(path);
    // told is an error the caller knows the user has already seen; the same text is not shown
    // twice, a different one is.
    if (!st.error.isEmpty() && st.error != told)
        day_.tell({Problem::Kind::Message, st.error, name});
    return st;
}

// Makes the row current, as if the user had chosen it. False for a row outside the list, with the
// selection unchanged.
bool SettingsWindow::selectScheme(int row)
{
    const QModelIndex idx = day_.schemeListModel()->index(row, 0);
    if (!idx.isValid())
        return false;
    schemeListView->setCurrentIndex(idx);
    return true;
}

// Brings the window up to date before it is seen: the password state is read again, and size and
// position are settled before show(). It asks for no password itself.
void SettingsWindow::openSettings()
{
    passwordBox->showState();
    // Opens on today's weekday, 1 for Monday to 7 for Sunday, rather than on the day left from the
    // last time.
    weekGrid->showDay(QDate::currentDate().dayOfWeek());
    settingsGroup->show();
    setDesignedSize(QSize(kWindowWidth, kFullHeight));
    fitOnDesktop(this);
    show();
    // show() does nothing for a window that is already open, so raising and activating it brings
    // it to the front.
    raise();
    activateWindow();
}

void SettingsWindow::onClosed()
{
    // Without a selection the scheme in use stays.
    const QModelIndex current = schemeListView->currentIndex();
    // Rows count from 0 here, and -1 stands for no selection.
    day_.resumeWith(current.isValid() ? current.row() : -1);
}

void SettingsWindow::closeEvent(QCloseEvent *e)
{
    // The grid is asked about first; if the user stays there, the options are not asked about at
    // all. Saving the options runs settleGridEdits() once more, which passes without a question
    // when the grid has no edits left.
    if (!settleGridEdits() || !settleOptionEdits()) {
        e->ignore();
        return;
    }
    // Only after both questions are settled, so the day does not resume while the window stays
    // open with unsaved edits.
    onClosed();
    e->accept();
}

} // namespace zv
