#pragma once
// The settings window: the program's options, setting.ini, and the scheme list of the source.
#include "core/settingsfile.h"
#include "day/schoolday.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QToolButton;
class QTreeView;
class QMenu;
class QAction;
class QModelIndex;

namespace zv {

class DaysOffEditor;
class PasswordBox;
class Players;
class SoundControls;
class ToggleSwitch;
class WeekGrid;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(SchoolDay &day, QWidget *parent = nullptr);
    ~SettingsWindow() override;
    // The client area: the whole window, and only its bell-schedule part.
    static constexpr int kWindowWidth = 890;
    static constexpr int kFullHeight = 710;
    static constexpr int kScheduleHeight = 411;
    // Segoe UI 9 pt where the system has it, the platform's sans otherwise.
    static QFont windowFont();

    // "Сохранить": true when the options were written and are in effect.
    bool onSaveSettingsClicked();

    // The source as the controls say, its list read again ("Обновить" too): unsaved edits of the
    // grid are settled first.
    void applySource();
    // Reads the scheme into the week grid; its trouble is shown (unless it is `told`) and returned.
    LoadStatus loadSchemeTable(const QString &name, const QString &told = {});

    // Opens the window from the tray menu: the whole window, settings group included.
    void openSettings();
    void onClosed();
    // Opens only the bell-schedule part of the window (the side panel's picture).
    void openSchedule();
    // The size the window's content is designed for; on a smaller desktop it scrolls inside.
    QSize designedSize() const;

    // The schemes of the local source: choose, add, save, delete.
    // Shows the selected scheme in the grid; returns how reading its file went. A trouble equal
    // to `told` has been told already.
    LoadStatus showChosenScheme(const QString &told = {});
    void onAddSchemeClicked();
    void onSaveSchemeClicked();
    void onDeleteSchemeClicked();
    // Local source: the list's editing controls work; server source: they are off or detached.
    void applyListMode(bool local);

    // Edits of the grid that "Сохранить" has not written: the grid shows a local scheme and
    // saving it would change its file.
    bool gridHasUnsavedEdits() const;
    enum class EditsAnswer { Save, Drop, Stay };
    // Before the grid is reloaded or the window closed: unsaved edits are saved or dropped as the
    // user answers. False when the user chose to stay (or saving failed): nothing may go on.
    bool settleGridEdits();
    // Before the window closes: options changed and not saved are saved, or the controls go back
    // to the options in effect, as the user answers. False when the window must stay.
    bool settleOptionEdits();

    Settings controlsSettings() const;

    // The players the sound group previews on and sets the volumes of.
    void setPlayers(Players *players);
    SoundControls *soundControls() const { return soundControls_.get(); }

protected:
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;

private:
    // Every change of an option reaches the school day at once, saved or not.
    void publishSettings();
    // The list was read: its chosen scheme selected and shown in the grid.
    void onListLoaded(int chosen, const QString &told);
    struct SoundKind {
        QRadioButton *chosen, *random;
        QComboBox *picker;
        QToolButton *preview;
    };
    // The controls show `s`, with the voice lists of the school day.
    void showSettings(const Settings &s);
    void applySoundMode(const SoundKind &k, bool chosen);
    void applyColour(TextColour colour);
    void updateVolumeLabels();
    void updateSoundGroups();
    bool selectScheme(int row);
    // Margins, the keyboard order and the scroller around the content.
    void finishLayout();
    void connectSchemeControls();
    void nameControls();
    // Asks a yes/no question; tests answer it.
    bool ask(const QString &title, const QString &text);
    // Asks whether to save unsaved edits (Да / Нет / Отмена), the grid's or the options'.
    EditsAnswer askToSave(const QString &question);
    // Writes the grid into scheme `name`'s file and hands the engine the list's first scheme.
    bool saveGrid(const QString &name);
    // The grid's scheme back as loaded or last saved.
    void revertGridEdits();
    void onSchemeChosen(const QModelIndex &current, const QModelIndex &previous);
    void setDesignedSize(QSize size);
    // Sizes the window to the desktop's available area with the frame it has now.
    void fitToDesktop();

    // Settings group.
    QGroupBox *settingsGroup;
    QGroupBox *sourceGroup;
    ToggleSwitch *localSourceSwitch;   // checked = local files, unchecked = the school server
    QLabel *serverSourceLabel, *localSourceLabel;
    QGroupBox *serverGroup;
    QLineEdit *serverAddressEdit, *serverPortEdit;
    QLineEdit *computerNameEdit;   // "Имя компьютера"; empty: the host name
    QLabel *addressNotice;   // says why a typed address was not kept
    QGroupBox *textColourGroup;
    QRadioButton *whiteTextButton, *blackTextButton;
    QCheckBox *announceCheck;
    QGroupBox *announceModeGroup;
    QRadioButton *voiceModeButton, *bellModeButton;
    QCheckBox *sidePanelCheck, *stripCheck, *musicCheck, *zeroLessonCheck, *autostartCheck, *breakInsteadCheck;
    QCheckBox *levellingCheck;   // "Выравнивать громкость"
    QGroupBox *volumeGroup;
    QScrollBar *bellVolumeBar, *musicVolumeBar;
    QLabel *bellVolumeLabel, *musicVolumeLabel;
    QGroupBox *soundGroup, *beginSoundGroup, *breakSoundGroup, *endSoundGroup;
    QRadioButton *beginChosenButton, *beginRandomButton, *breakChosenButton, *breakRandomButton, *endChosenButton, *endRandomButton;
    QComboBox *beginVoicePicker, *breakVoicePicker, *endVoicePicker;
    QToolButton *beginPreviewButton, *breakPreviewButton, *endPreviewButton;
    QPushButton *saveSettingsButton;
    // Bell-schedule group.
    QGroupBox *scheduleGroup;
    QCheckBox *inTurnCheck;
    QTreeView *schemeListView;
    QLineEdit *newSchemeEdit;       // name of a new scheme
    QToolButton *addSchemeButton;   // adds it
    QMenu *schemeListMenu;          // the list's context menu
    QAction *deleteSchemeAction;    // "Удалить"
    WeekGrid *weekGrid;             // the week editor "Время"
    DaysOffEditor *daysOffEditor;   // the days without bells of the source in use
    PasswordBox *passwordBox;
    // Holds the window's content; scrolls it when the desktop is smaller than its designed size.
    QScrollArea *contentScroller;

    std::array<SoundKind, 3> kinds_;
    SchoolDay &day_;
    std::unique_ptr<SoundControls> soundControls_;
    QWidget *content_;
    QSize designedSize_;
    QMargins fittedFrame_;
    QString gridScheme_;             // the scheme the grid shows, empty when none
    bool restoringChoice_ = false;   // putting back the choice the user cancelled
    bool showing_ = false;           // the controls are being set to options, not edited
};

} // namespace zv
