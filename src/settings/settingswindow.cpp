/*
 * Builds the settings window and moves settings between its controls, setting.ini and the shared
 * state that the strip window also works with. Saving writes the controls to the file and then
 * reads the file back, so both start-up and the save button end in LoadSetting. LoadSetting
 * applies the values and calls ServLockal, which picks the schedule source: the server link, or
 * the local list through LoadSpisok. Timer2 on the strip window is switched off while schedules
 * are replaced, except during a refresh of server schedules already in use, and FormClose loads
 * the scheme selected last.
 */
#include "settings/settingswindow.h"

#include "engine/errors.h"
#include "engine/stripwindow.h"
#include "engine/textfile.h"
#include "engine/windowsystem.h"
#include "server/linkwiring.h"
#include "server/serverlink.h"
#include "settings/autostart.h"
#include "settings/namedcombo.h"
#include "settings/toggleswitch.h"
#include "settings/voicefiles.h"
#include "settings/daysoffeditor.h"
#include "settings/weekgrid.h"

#include <QCheckBox>
#include <QCloseEvent>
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
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zv {

namespace {
// The bar counts in tenths of the number shown: updateVolumeLabels divides by 10, so 0 to 1000
// reads as 0 to 100, an arrow step of 10 moves the label by 1 and a page step by 10.
QScrollBar *volumeBar(QWidget *parent)
{
    auto *bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(0, 1000);
    bar->setSingleStep(10);
    bar->setPageStep(100);
    // A volume, not a view: the right arrow key and the wheel turned up make it louder.
    bar->setInvertedControls(false);
    return bar;
}
} // namespace

// The states given to the controls here serve as the default settings: when there is no
// setting.ini, LoadSetting has SaveSetting write whatever the controls hold. Changing an initial
// check mark therefore changes what a first run starts with.
SettingsWindow::SettingsWindow(Shared &shared, StripWindow *form1, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), s_(shared), form1_(form1)
{
    setWindowTitle(QStringLiteral("Расписание звонков"));
    setFont(windowFont());
    installNamedComboAccessibility();   // before any list exists: interfaces are cached
    setWindowIcon(form1 ? form1->windowIcon() : QIcon());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    content_ = new QWidget(this);
    // The group boxes are created as children of the window, but adding them to this layout makes
    // content_ their parent.
    auto *root = new QVBoxLayout(content_);

    // The settings group.
    sGroupBox2 = new QGroupBox(QStringLiteral("Настройки"), this);
    auto *grid = new QGridLayout(sGroupBox2);
    root->addWidget(sGroupBox2);

    GroupBox1 = new QGroupBox(QStringLiteral("Загружать расписание"), sGroupBox2);
    auto *g1 = new QHBoxLayout(GroupBox1);
    Label11 = new QLabel(QStringLiteral("Сервер"), GroupBox1);
    ToggleSwitch1 = new ToggleSwitch(GroupBox1);
    // Checked means the local source, as controlsSettings and ServLockal read it.
    ToggleSwitch1->setChecked(true);
    Label13 = new QLabel(QStringLiteral("Локально"), GroupBox1);
    g1->addStretch();
    g1->addWidget(Label11);
    g1->addWidget(ToggleSwitch1);
    g1->addWidget(Label13);
    g1->addStretch();
    grid->addWidget(GroupBox1, 0, 0);

    sGroupBox3 = new QGroupBox(QStringLiteral("Сервер"), sGroupBox2);
    auto *g3 = new QGridLayout(sGroupBox3);
    sEdit2 = new QLineEdit(sGroupBox3);
    sEdit3 = new QLineEdit(sGroupBox3);
    g3->addWidget(new QLabel(QStringLiteral("Адрес (IP)"), sGroupBox3), 0, 0);
    g3->addWidget(sEdit2, 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("Порт"), sGroupBox3), 1, 0);
    g3->addWidget(sEdit3, 1, 1);
    addressNotice = new QLabel(sGroupBox3);
    addressNotice->setWordWrap(true);
    addressNotice->setStyleSheet(QStringLiteral("color: #b00000"));
    addressNotice->hide();
    g3->addWidget(addressNotice, 2, 0, 1, 2);
    // textEdited comes only from the user's typing, not from setText or clear. The save handler
    // can thus empty the address field and reload it while the notice stays, until the user types
    // again.
    connect(sEdit2, &QLineEdit::textEdited, addressNotice, &QLabel::hide);
    grid->addWidget(sGroupBox3, 1, 0);

    sGroupBox1 = new QGroupBox(QStringLiteral("Цвет текста на панели задач"), sGroupBox2);
    auto *gc = new QHBoxLayout(sGroupBox1);
    sRadioButton1 = new QRadioButton(QStringLiteral("Белый"), sGroupBox1);
    sRadioButton2 = new QRadioButton(QStringLiteral("Черный"), sGroupBox1);
    sRadioButton1->setChecked(true);
    gc->addWidget(sRadioButton1);
    gc->addWidget(sRadioButton2);
    grid->addWidget(sGroupBox1, 2, 0);

    GroupBox2 = new QGroupBox(QStringLiteral("Громкость"), sGroupBox2);
    auto *gv = new QVBoxLayout(GroupBox2);
    Label14 = new QLabel(GroupBox2);
    ScrollBar1 = volumeBar(GroupBox2);
    Label15 = new QLabel(GroupBox2);
    ScrollBar2 = volumeBar(GroupBox2);
    for (QWidget *w : {static_cast<QWidget *>(Label14), static_cast<QWidget *>(ScrollBar1),
                       static_cast<QWidget *>(Label15), static_cast<QWidget *>(ScrollBar2)})
        gv->addWidget(w);
    grid->addWidget(GroupBox2, 3, 0);

    auto *options = new QVBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("Оповещение"), sGroupBox2);
    // Radio buttons exclude each other among children of one parent, so this pair needs a box of
    // its own to stay independent of the others.
    sGroupBox4 = new QGroupBox(sGroupBox2);
    auto *g4 = new QHBoxLayout(sGroupBox4);
    sRadioButton3 = new QRadioButton(QStringLiteral("Голос"), sGroupBox4);
    sRadioButton4 = new QRadioButton(QStringLiteral("Звонок"), sGroupBox4);
    sRadioButton3->setChecked(true);
    g4->addWidget(sRadioButton3);
    g4->addWidget(sRadioButton4);
    sGroupBox4->hide();
    sCheckBox1 = new QCheckBox(QStringLiteral("Отображать боковую панель"), sGroupBox2);
    CheckBox2 = new QCheckBox(QStringLiteral("Информация на панели задач"), sGroupBox2);
    CheckBox3 = new QCheckBox(QStringLiteral("Музыка во время перемены"), sGroupBox2);
    CheckBox3->setToolTip(QStringLiteral("Поместите любые mp3 файлы в папку music"));
    CheckBox4 = new QCheckBox(QStringLiteral("Есть нулевой урок"), sGroupBox2);
    CheckBox5 = new QCheckBox(QStringLiteral("Автозапуск"), sGroupBox2);
    CheckBox7 = new QCheckBox(QStringLiteral("Перемена вместо окончания уроков"), sGroupBox2);
    options->addWidget(CheckBox1);
    options->addWidget(sGroupBox4);
    for (QCheckBox *c : {sCheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox7})
        options->addWidget(c);
    options->addStretch();
    grid->addLayout(options, 0, 1, 4, 1);

    GroupBox3 = new QGroupBox(QStringLiteral("Звук"), sGroupBox2);
    auto *gs = new QVBoxLayout(GroupBox3);
    // Builds the same set of controls for one kind of sound. The pointers are taken by reference
    // so that the members themselves are filled in. Each kind gets its own box, which keeps its
    // two radio buttons exclusive without touching those of the other kinds.
    const auto soundBox = [&](const QString &title, QRadioButton *&chosen, QRadioButton *&random, QComboBox *&picker,
                              QToolButton *&preview) {
        auto *box = new QGroupBox(title, GroupBox3);
        auto *l = new QGridLayout(box);
        chosen = new QRadioButton(QStringLiteral("Выбранное"), box);
        random = new QRadioButton(QStringLiteral("Случайное"), box);
        picker = new QComboBox(box);
        picker->setMinimumWidth(180);
        preview = new QToolButton(box);
        preview->setText(QStringLiteral("▶"));
        l->addWidget(chosen, 0, 0);
        l->addWidget(random, 0, 1);
        l->addWidget(picker, 1, 0);
        l->addWidget(preview, 1, 1, Qt::AlignLeft);
        gs->addWidget(box);
        return box;
    };
    GroupBox4 = soundBox(QStringLiteral("Начало урока"), RadioButton1, RadioButton2, ComboBox1, SpeedButton4);
    GroupBox5 = soundBox(QStringLiteral("Перемена"), RadioButton3, RadioButton4, ComboBox2, SpeedButton5);
    GroupBox6 = soundBox(QStringLiteral("Окончание уроков"), RadioButton5, RadioButton6, ComboBox3, SpeedButton6);
    grid->addWidget(GroupBox3, 0, 2, 4, 1);

    sSpeedButton5 = new QPushButton(QStringLiteral("Сохранить"), sGroupBox2);
    grid->addWidget(sSpeedButton5, 4, 0, 1, 3);

    // The bell-schedule group.
    sGroupBox5 = new QGroupBox(QStringLiteral("Расписание звонков"), this);
    auto *gl = new QVBoxLayout;
    CheckBox6 = new QCheckBox(QStringLiteral("Проигрывать схемы по порядку"), sGroupBox5);
    sListView2 = new QTreeView(sGroupBox5);
    // The view shows the shared list itself, so each setStringList on s_.spisok changes what is
    // displayed and drops the current row. LoadSpisok has to select a row again after filling it.
    sListView2->setModel(&s_.spisok);
    sListView2->setRootIsDecorated(false);
    sListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    sListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sListView2->header()->setStretchLastSection(false);
    sListView2->setColumnWidth(0, 220);
    sListView2->setFixedWidth(240);
    sEdit6 = new QLineEdit(sGroupBox5);
    sSpeedButton1 = new QToolButton(sGroupBox5);
    sSpeedButton1->setText(QStringLiteral("+"));
    sSpeedButton1->setToolTip(QStringLiteral("Добавить расписание"));
    PopupMenu3 = new QMenu(sListView2);
    E1 = PopupMenu3->addAction(QStringLiteral("Удалить"));
    sGroupBox6 = new WeekGrid(s_, sGroupBox5);
    auto *add = new QHBoxLayout;
    add->addWidget(sEdit6);
    add->addWidget(sSpeedButton1);
    gl->addWidget(CheckBox6);
    gl->addWidget(sListView2, 1);
    gl->addLayout(add);
    daysOffEditor = new DaysOffEditor(s_, sGroupBox5);
    gl->addWidget(daysOffEditor);
    // This label is a member of the week grid but sits in the left column, under the days-off
    // editor.
    gl->addWidget(sGroupBox6->sLabelFX1);
    auto *scheduleRow = new QHBoxLayout(sGroupBox5);
    scheduleRow->addLayout(gl);
    scheduleRow->addWidget(sGroupBox6, 0, Qt::AlignTop);
    scheduleRow->addStretch();
    root->addWidget(sGroupBox5, 1);
    connectSchemeControls();

    // The table can be filled only once the controls exist, as it copies their pointers. Its order
    // is that of Settings::chosen and Settings::sound: 0 is the start of a lesson, 1 the break, 2
    // the end of lessons. The last field is the folder under sound/1 that buildVoiceLists reads.
    kinds_ = {{{RadioButton1, RadioButton2, ComboBox1, SpeedButton4, &Memo2, "begin"},
               {RadioButton3, RadioButton4, ComboBox2, SpeedButton5, &Memo3, "peremena"},
               {RadioButton5, RadioButton6, ComboBox3, SpeedButton6, &Memo4, "end"}}};
    for (const SoundKind &k : kinds_) {
        // The entry is captured by value, so the handler does not depend on the loop's reference.
        // clicked is not emitted by setChecked, so applySoundMode can set the buttons without
        // calling itself again.
        connect(k.chosen, &QRadioButton::clicked, this, [this, k] { applySoundMode(k, true); });
        connect(k.random, &QRadioButton::clicked, this, [this, k] { applySoundMode(k, false); });
    }
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(CheckBox1), static_cast<QAbstractButton *>(sRadioButton3),
                               static_cast<QAbstractButton *>(sRadioButton4)})
        connect(b, &QAbstractButton::clicked, this, &SettingsWindow::updateSoundGroups);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &SettingsWindow::updateVolumeLabels);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &SettingsWindow::updateVolumeLabels);
    connect(sSpeedButton5, &QPushButton::clicked, this, &SettingsWindow::sSpeedButton5Click);
    // valueChanged is silent until a value really changes, so the first label texts have to be set
    // by hand.
    updateVolumeLabels();
    // Matches CheckBox1, which starts unchecked; updateSoundGroups shows the box once
    // announcements are on.
    GroupBox3->hide();

    link = new ServerLink(s_.programDir, this);
    wireServerLink(link, this, form1_, s_);
    layOutWindow();
    nameControls();
}

QString SettingsWindow::settingPath() const
{
    return QDir(s_.programDir).filePath(QStringLiteral("setting.ini"));
}

// Rebuilds the voice list and the picker of each kind. The callback handed to GetAllFiles runs
// pending events, so other handlers may run while some pickers are still empty or out of date.
void SettingsWindow::buildVoiceLists()
{
    for (const SoundKind &k : kinds_) {
        *k.voices = GetAllFiles(QDir(s_.programDir).filePath(QStringLiteral("sound/1/") + QLatin1String(k.folder)),
                                s_.programDir, [] { QCoreApplication::processEvents(); });
        k.picker->clear();
        // Item j of the picker stands for entry j of the kind's list, because both keep the same
        // order; del_slesh affects only the text shown. Sorting or filtering one of them alone
        // would break that match.
        for (const QString &f : std::as_const(*k.voices))
            k.picker->addItem(del_slesh(f));
        // A combo box selects the first item it is given; only the end-of-lessons picker starts so.
        k.picker->setCurrentIndex(-1);
    }
    ComboBox3->setCurrentIndex(ComboBox3->count() > 0 ? 0 : -1);
}

// Takes a snapshot of the controls without checking it; the save handler checks the port and
// address beforehand. The sound is stored by its displayed text, not its index, so the choice can
// be found again after files are added. With nothing selected the text is empty.
Settings SettingsWindow::controlsSettings() const
{
    Settings s;
    s.local = ToggleSwitch1->isChecked();
    s.announce = CheckBox1->isChecked();
    s.voice = sRadioButton3->isChecked();
    s.ip = sEdit2->text();
    s.port = sEdit3->text();
    // The same numbers are read back by applyColour: 1 for white, 2 for near black.
    s.colour = sRadioButton1->isChecked() ? 1 : 2;
    s.sidePanel = sCheckBox1->isChecked();
    s.strip = CheckBox2->isChecked();
    s.music = CheckBox3->isChecked();
    s.volume1 = ScrollBar1->value();
    s.volume2 = ScrollBar2->value();
    s.zeroLesson = CheckBox4->isChecked();
    for (int i = 0; i < 3; ++i) {
        s.chosen[i] = kinds_[i].chosen->isChecked();
        s.sound[i] = kinds_[i].picker->currentText();
    }
    s.autostart = CheckBox5->isChecked();
    s.inTurn = CheckBox6->isChecked();
    s.breakInstead = CheckBox7->isChecked();
    return s;
}

// Writes the file first and touches nothing else if that fails, so a returned error means the
// running state is unchanged. Only part of the settings takes effect here; colour, for one, is
// applied by the LoadSetting that follows a save.
QString SettingsWindow::SaveSetting()
{
    const Settings s = controlsSettings();
    const QString err = writeAnsiLines(settingPath(), settingLines(s));
    if (!err.isEmpty())
        return QStringLiteral("Настройки не сохранены.\n") + err;
    form1_->setVisible(s.strip);
    emit sidePanelOption(s.sidePanel);
    stopMusicUnless(s.music);
    s_.nul_ur = s.zeroLesson ? 1 : 0;
    // A failure to set autostart is shown but not returned, since the settings file has been
    // written by then and callers take a returned text to mean that it was not.
    const QString autostartErr = applyAutostart(s.autostart, QCoreApplication::applicationFilePath(), s_.programDir);
    if (!autostartErr.isEmpty())
        showError(autostartErr);
    s_.ip_serv = s.ip;
    s_.port_serv = s.port;
    return {};
}

// Reads setting.ini and brings the whole window in line with it. A missing file is first written
// from the controls. If it cannot be written or read, the values the controls hold are used
// instead, so the steps below run in every case.
void SettingsWindow::LoadSetting()
{
    const ReadResult r = readAnsiLines(settingPath());
    QStringList lines;
    QStringList failed;   // told in one message at the end
    if (!r.exists) {
        const QString err = SaveSetting();
        if (err.isEmpty()) {
            // The second pass finds the file just written and does all the remaining work, so this
            // one must stop here or the source would be started twice.
            LoadSetting();
            return;
        }
        // The folder cannot be written: run on the settings the window holds.
        failed << (QFileInfo(s_.programDir).isWritable() ? err : QStringLiteral("Настройки (setting.ini) не сохранены."));
        lines = settingLines(controlsSettings());
    } else if (!r.ok) {
        showError(r.error + QStringLiteral("\nПрограмма работает с прежними настройками."));
        lines = settingLines(controlsSettings());
    } else {
        lines = r.lines;
    }
    // The fallback values also arrive as lines in the file's format, so there is one way in for
    // file and controls alike.
    applySettings(parseSettingLines(lines));

    QStringList folders;
    // mkpath also succeeds when the folder is already there, so only real failures are collected.
    for (const char *folder : {"server", "local", "music"})
        if (!QDir(s_.programDir).mkpath(QLatin1String(folder)))
            folders << QLatin1String(folder);
    if (!folders.isEmpty())
        failed << QStringLiteral("Не созданы папки: %1.").arg(folders.join(QStringLiteral(", ")));
    if (!failed.isEmpty()) {
        const QFileInfo dir(s_.programDir);
        // The most basic cause is tested first: a folder that does not exist is not writable
        // either, and would otherwise be reported as lacking write permission.
        const QString why = !dir.isDir()         ? QStringLiteral("Папка программы %1 недоступна.")
                            : !dir.isWritable() ? QStringLiteral("Нет права записи в папку программы %1.")
                                                : QStringLiteral("Не удалось записать в папку программы %1.");
        QString text = why.arg(QDir::toNativeSeparators(s_.programDir)) + QLatin1Char('\n') + failed.join(QLatin1Char('\n'));
        if (!r.exists)
            text += QStringLiteral("\nПрограмма работает с настройками по умолчанию.");
        showError(text);
    }
    // Has to come after applySettings, which sets the source switch, the address and the port that
    // ServLockal uses.
    ServLockal();
    sGroupBox6->Pereschet_num_ur();
}

// Sets the controls and also the things they govern: the strip, the side panel, the music and the
// shared values. It writes no file and does not load schedules.
void SettingsWindow::applySettings(const Settings &s)
{
    CheckBox1->setChecked(s.announce);
    (s.voice ? sRadioButton3 : sRadioButton4)->setChecked(true);
    // Runs after the voice or bell button is set because it reads that button. The loop below then
    // settles each kind again with its stored mode.
    updateSoundGroups();
    sEdit2->setText(s.ip);
    sEdit3->setText(s.port);
    applyColour(s.colour);
    sCheckBox1->setChecked(s.sidePanel);
    emit sidePanelOption(s.sidePanel);
    CheckBox2->setChecked(s.strip);
    form1_->setVisible(s.strip);
    stopMusicUnless(s.music);
    CheckBox3->setChecked(s.music);
    ScrollBar1->setValue(s.volume1);
    ScrollBar2->setValue(s.volume2);
    CheckBox4->setChecked(s.zeroLesson);
    s_.nul_ur = s.zeroLesson ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        const SoundKind &k = kinds_[i];
        applySoundMode(k, s.chosen[i]);
        // The last entry equal to the stored name, else the first entry.
        int at = k.picker->count() > 0 ? 0 : -1;
        // Searching from the end finds the last match; index 0 needs no test, being the default
        // already. With items "a", "b", "b" and "b" stored, j = 2 matches at once; with "c"
        // stored, nothing matches and 0 stays. An empty picker starts the loop at -1, so it never
        // runs, and -1 clears the selection.
        for (int j = k.picker->count() - 1; j > 0; --j)
            if (k.picker->itemText(j) == s.sound[i]) {
                at = j;
                break;
            }
        k.picker->setCurrentIndex(at);
    }
    CheckBox5->setChecked(s.autostart);
    CheckBox6->setChecked(s.inTurn);
    CheckBox7->setChecked(s.breakInstead);
    // Needed even though the bars report changes: a bar given the value it already had emits
    // nothing.
    updateVolumeLabels();
    s_.ip_serv = s.ip;
    s_.port_serv = s.port;
    ToggleSwitch1->setChecked(s.local);
}

// Only ever stops music; turning the option on starts nothing here. The sound object may be null,
// in which case there is nothing to stop.
void SettingsWindow::stopMusicUnless(bool musicOn)
{
    if (!musicOn && form1_->engine.sound())
        form1_->engine.sound()->StopMusic();
}

// The picker is usable only for a chosen voice. The preview needs an entry in the picker as well,
// but in bell mode it is always enabled. For example, voice with random disables both, while voice
// with chosen and an empty picker enables the picker alone.
void SettingsWindow::applySoundMode(const SoundKind &k, bool chosen)
{
    (chosen ? k.chosen : k.random)->setChecked(true);
    const bool voice = sRadioButton3->isChecked();
    k.picker->setEnabled(voice && chosen);
    k.preview->setEnabled(!voice || (chosen && k.picker->count() > 0));
}

// Any number other than 1 or 2 leaves the current colour as it was.
void SettingsWindow::applyColour(int colour)
{
    if (colour == 1) {
        sRadioButton1->setChecked(true);
        form1_->setTextColour(StripWindow::kWhite);
    } else if (colour == 2) {
        sRadioButton2->setChecked(true);
        form1_->setTextColour(StripWindow::kNearBlack);
    }
}

void SettingsWindow::updateVolumeLabels()
{
    // Whole-number division drops the last digit: 755 shows as 75.
    Label14->setText(QStringLiteral("Оповещение - ") + QString::number(ScrollBar1->value() / 10));
    Label15->setText(QStringLiteral("Музыка - ") + QString::number(ScrollBar2->value() / 10));
}

// Applies the same enabling rules as applySoundMode, but to all kinds and from the buttons as they
// stand. The two must be changed together, or a click on a kind and a click on the voice button
// would leave different controls enabled.
void SettingsWindow::updateSoundGroups()
{
    sGroupBox4->setVisible(CheckBox1->isChecked());
    // In bell mode the kinds' ▶ stay, to hear the bells; the voice controls rest.
    GroupBox3->setVisible(CheckBox1->isChecked());
    const bool voice = sRadioButton3->isChecked();
    for (const SoundKind &k : kinds_) {
        k.chosen->setEnabled(voice);
        k.random->setEnabled(voice);
        k.picker->setEnabled(voice && k.chosen->isChecked());
        k.preview->setEnabled(!voice || (k.chosen->isChecked() && k.picker->count() > 0));
    }
}

// Checks the input, saves, then reloads what was saved. Port text that wholeNumber does not accept
// is cleared and saved as empty, while a number out of range, such as 70000, stops the save with a
// message.
void SettingsWindow::sSpeedButton5Click()
{
    const std::optional<qint64> port = wholeNumber(sEdit3->text());
    if (!port) {
        sEdit3->clear();
    } else if (*port < 1 || *port > 65535) {
        showError(QStringLiteral("Порт сервера должен быть числом от 1 до 65535.\nНастройки не сохранены."));
        return;
    }
    // Comes before the save because the reload replaces the schedule shown in the grid. A false
    // result ends the handler with setting.ini untouched.
    if (!settleGridEdits())
        return;
    // Only an IPv4 address is kept; a host name would be lost without a word.
    const bool notAnAddress = !sEdit2->text().isEmpty() && !IpRes(sEdit2->text());
    addressNotice->setVisible(notAnAddress);
    if (notAnAddress) {
        addressNotice->setText(QStringLiteral("«%1» не сохранен: нужен IP-адрес сервера, например 192.168.1.10")
                                   .arg(sEdit2->text()));
        // The notice has already copied the rejected text, so the field can be emptied; an empty
        // address is then saved.
        sEdit2->clear();
    }
    // The timer is off and the schedule group disabled while settings are rewritten. After a
    // successful save the timer is not restarted here, because ServLockal, LoadSpisok or the
    // server link's work decides that.
    form1_->Timer2.setEnabled(false);
    sGroupBox5->setEnabled(false);
    const QString err = SaveSetting();
    if (err.isEmpty()) {
        LoadSetting();
    } else {
        showError(err);
        if (s_.schemeInUse())
            form1_->Timer2.setEnabled(true);   // nothing changed: the bells go on
    }
    sGroupBox5->setEnabled(true);
}

// Switches to the source chosen by ToggleSwitch1 or refreshes it. Unsettled grid edits stop it
// before anything has changed, so the old source stays in use.
void SettingsWindow::ServLockal()
{
    if (!settleGridEdits())
        return;
    gridScheme_.clear();
    // A refresh of the server source never stops the bells: the schemes loaded from server/ ring
    // until the new ones are all in.
    const bool keepRinging = !ToggleSwitch1->isChecked() && s_.dir_spis == QLatin1String("server") && s_.schemeInUse();
    form1_->Timer2.setEnabled(keepRinging);
    applyListMode(ToggleSwitch1->isChecked());
    if (!ToggleSwitch1->isChecked()) {
        s_.dir_spis = QStringLiteral("server");
        // Read-only from now on, not only once the server's list is in.
        daysOffEditor->load();
        if (!keepRinging)
            s_.spisok.setStringList({});
        form1_->N3->setEnabled(true);
        form1_->N6->setEnabled(true);
        link->start(s_.ip_serv, s_.port_serv, keepRinging);
        return;
    }
    // The link is stopped before the local list is loaded, since both work with the same shared
    // list.
    link->stop();
    clearStoredCopyNote(form1_);
    // Clears the name handed to chooseScheme, so a scheme remembered from the server does not
    // steer the choice in the local list. It must precede LoadSpisok.
    s_.tek_spis.clear();
    s_.dir_spis = QStringLiteral("local");
    form1_->N3->setEnabled(false);
    form1_->N6->setEnabled(false);
    LoadSpisok();
}

// Reloads the list from the current source and puts one scheme into use. The timer, the list and
// the schedule are cleared first, so nothing of the old schedule remains if the new list is empty
// or unreadable.
void SettingsWindow::LoadSpisok()
{
    gridScheme_.clear();
    form1_->Timer2.setEnabled(false);
    s_.spisok.setStringList({});
    s_.shema.fill(QString());
    const SpisokFile f = readSpisok(s_.spisokFile(), s_.zakonch);
    if (!f.error.isEmpty())
        showError(f.error);
    // The server link tells about the names it refused, once; the user's own list is told here.
    if (!f.refusedNote.isEmpty() && s_.dir_spis != QLatin1String("server"))
        showError(f.refusedNote);
    s_.zakonch = f.texts;
    s_.spisok.setStringList(f.names);
    daysOffEditor->load();

    // The timer stays off on this path, as there is no schedule to ring by.
    if (f.names.isEmpty()) {
        form1_->hideArrows();
        form1_->setStripText(QStringLiteral("Список звонков пуст"));
        form1_->Label1->show();
        sGroupBox6->setEnabled(false);
        sGroupBox6->resetCombs();
        return;
    }
    sGroupBox6->setEnabled(true);
    form1_->showArrows(sRadioButton1->isChecked());
    const int chosen = chooseScheme(f.names, s_.tek_spis);
    // shem_num counts from 1 while list rows count from 0: row 0 is scheme 1.
    s_.shem_num = chosen + 1;
    selectScheme(chosen);
    // selectScheme made it the current row: the grid shows it.
    const LoadStatus shown = ListView2Click();
    const LoadStatus st = s_.loadScheme(f.names[chosen]);
    // Both read the same file: its trouble is told once.
    if (!st.error.isEmpty() && st.error != shown.error)
        showError(st.error);
    // Switched on last, when list, number and schedule agree. This happens even if the scheme file
    // gave an error, which has been shown by then.
    form1_->Timer2.setEnabled(true);
}

// The default texts are filled in only after a successful write, so the file gets the texts as
// they were, and a failed write leaves them unchanged in memory.
bool SettingsWindow::SaveSpisokLocal()
{
    const QString err = writeAnsiLines(s_.spisokFile(), spisokLines(s_.zakonch, s_.spisok.stringList()));
    if (!err.isEmpty()) {
        showError(err);
        return false;
    }
    s_.zakonch.fillDefaults();
    return true;
}

LoadStatus SettingsWindow::LoadShema(const QString &name)
{
    const QString path = s_.schemeFile(name);
    if (path.isEmpty())
        return {};
    // The zv:: prefix is needed: without it the name would mean this member function, which takes
    // other arguments.
    const LoadStatus st = zv::LoadShema(s_.shema, path);
    if (!st.error.isEmpty())
        showError(st.error);
    return st;
}

// A row outside the list gives an invalid index, and the present selection is then kept: with
// three schemes, rows 0 to 2 are accepted and 3 returns false.
bool SettingsWindow::selectScheme(int row)
{
    const QModelIndex idx = s_.spisok.index(row);
    if (!idx.isValid())
        return false;
    sListView2->setCurrentIndex(idx);
    return true;
}

void SettingsWindow::openSettings()
{
    // Qt numbers the days from 1 for Monday to 7 for Sunday.
    sGroupBox6->showDay(QDate::currentDate().dayOfWeek());
    sGroupBox2->show();
    setDesignedSize(QSize(kWindowWidth, kFullHeight));
    fitOnDesktop(this);
    show();
    // show does nothing for a window that is already visible, so it is also raised and activated.
    raise();
    activateWindow();
}

// Puts the scheme selected in the list into use and starts the timer again. With an empty list it
// only sets the strip's text.
void SettingsWindow::FormClose()
{
    if (s_.spisok.rowCount() > 0) {
        form1_->showArrows();
        // Without a selection the scheme in use stays.
        const QModelIndex current = sListView2->currentIndex();
        if (current.isValid())
            s_.shem_num = current.row() + 1;
        const LoadStatus st = s_.loadScheme(s_.caption());
        if (!st.error.isEmpty())
            showError(st.error);
        form1_->Label1->show();
        form1_->Timer2.setEnabled(true);
    } else {
        form1_->hideArrows();
        // These texts already say why the list is empty, so they are not replaced by the general
        // one. The comparison is exact, line breaks included: a text reworded where it is set must
        // be changed here too.
        static const QStringList kept{QStringLiteral("Ожидание подключения ..."),
                                      QStringLiteral("Не указаны данные сервера\r\nПроверьте настройки"),
                                      QStringLiteral("Ожидание подключения ...\r\nПроверьте настройки")};
        if (!kept.contains(form1_->stripText()))
            form1_->setStripText(QStringLiteral("Список звонков пуст"));
        form1_->Label1->show();
    }
}

// Ignoring the event keeps the window open until the grid edits are settled; FormClose, which
// loads the scheme anew, runs only after that.
void SettingsWindow::closeEvent(QCloseEvent *e)
{
    if (!settleGridEdits()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

} // namespace zv
