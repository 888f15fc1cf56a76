/*
 * Turns names into typed pointers to live widgets, so a test can drive a window without access to
 * its members. The function templates search the object tree below a root, and the three structs
 * at the end run those searches in their constructors and keep the results. A struct is therefore
 * built after its window has its controls, and it must not be used once they are gone, since it
 * owns nothing. A failed needed() or byObjectName() ends the test process with the missing name,
 * while menuItem() and bare findChild() calls leave a null pointer.
 */
#pragma once
// Finding the program's controls as a screen reader does: by accessible name (the name set, else
// the caption), a menu item by its text, and the few controls whose name is their changing text
// by object name.
#include "ui/settings/daysoffeditor.h"
#include "ui/settings/toggleswitch.h"
#include "ui/settings/weekgrid.h"
#include "ui/strip/stripwindow.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QTreeView>

namespace zvtest {

// A name set on the widget wins. Otherwise Qt's accessibility interface works one out, and a
// widget without such an interface yields an empty string, which matches no real name.
inline QString accessibleNameOf(QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// The one control of that accessible name under `root`; null when there is none.
template <typename T>
T *control(const QObject *root, const QString &name)
{
    // The scan goes on after the first match, because only a full pass can show that the name is
    // unique. The type is part of the key: "Копировать день" names both a QToolButton and a QMenu
    // in the week grid, and neither lookup sees the other. Hidden widgets count too.
    T *found = nullptr;
    for (T *w : root->findChildren<T *>()) {
        if (accessibleNameOf(w) != name)
            continue;
        // Stopping here keeps a test from silently working on whichever twin comes first in the
        // object tree.
        if (found)
            qFatal("two controls named \"%s\"", qPrintable(name));
        found = w;
    }
    return found;
}

// As control(), for a control a test cannot do without.
template <typename T>
T *needed(const QObject *root, const QString &name)
{
    // Checking at the lookup reports the name that is missing; a null passed on would crash later,
    // at some unrelated use.
    T *w = control<T>(root, name);
    if (!w)
        qFatal("no control named \"%s\"", qPrintable(name));
    return w;
}

// Aborts when nothing is found, like needed(), but takes the first match and does not notice a
// second object of the same name.
template <typename T>
T *byObjectName(const QObject *root, const QString &name)
{
    T *w = root->findChild<T *>(name);
    if (!w)
        qFatal("no object \"%s\"", qPrintable(name));
    return w;
}

// The menu item of that text under `root`, in its menus and submenus; null when there is none.
inline QAction *menuItem(const QObject *root, const QString &text)
{
    // The text must match exactly, so a mnemonic "&" in an item's text counts as a difference. The
    // first match wins, without the duplicate check of control().
    for (QMenu *menu : root->findChildren<QMenu *>())
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
    return nullptr;
}

// The week grid's boxes, day selectors and buttons, looked up by name; 1-based as the grid's rows,
// fields and weekdays.
struct WeekGridControls {
    // The today label is searched from the grid's top-level window, so it may lie outside the
    // grid. The grid must already sit in that window: for a widget without a parent, window() is
    // the widget itself.
    explicit WeekGridControls(const zv::WeekGrid *g)
        : copyDayButton(needed<QToolButton>(g, "Копировать день")),
          clipboardButton(needed<QToolButton>(g, "Копировать в буфер обмена")),
          saveSchemeButton(needed<QPushButton>(g, "Сохранить расписание")),
          copyDayMenu(needed<QMenu>(g, "Копировать день")),
          todayLabel(byObjectName<QLabel>(g->window(), "today"))
    {
        // Labels go by object name, "row1" for the first row, and boxes by the name that the
        // grid's own boxName() gives for row and field.
        for (int i = 1; i <= zv::kRows; ++i) {
            rowLabels[i] = byObjectName<QLabel>(g, QStringLiteral("row%1").arg(i));
            for (int j = 1; j <= zv::kFieldsPerDay; ++j)
                boxes[i][j] = needed<QComboBox>(g, zv::WeekGrid::boxName(i, j));
        }
        for (int d = 1; d <= zv::kDays; ++d) {
            dayButtons[d] = needed<QRadioButton>(g, zv::weekdayPlain(d));
            // A weekday without a matching menu item keeps its null entry and nothing aborts,
            // unlike the day button above.
            for (QAction *a : copyDayMenu->actions())
                if (a->text() == zv::weekdayPlain(d))
                    copyDayActions[d] = a;
        }
    }
    // Each array has one slot more than its count, so indices start at 1: boxes[1][1] is the first
    // field of the first row. Slot 0 stays null through the empty braces.
    std::array<std::array<QComboBox *, zv::kFieldsPerDay + 1>, zv::kRows + 1> boxes{};
    std::array<QLabel *, zv::kRows + 1> rowLabels{};
    std::array<QRadioButton *, zv::kDays + 1> dayButtons{};
    std::array<QAction *, zv::kDays + 1> copyDayActions{};
    // The constructor's body reads copyDayMenu, which works because the initializer list has
    // filled these pointers by then.
    QToolButton *copyDayButton, *clipboardButton;
    QPushButton *saveSchemeButton;
    QMenu *copyDayMenu;
    QLabel *todayLabel;
};

// The settings window's controls, looked up once.
struct SettingsControls {
    // Nearly all lookups here abort on a missing control, so building this struct already checks
    // that the window offers those names. The save button is searched only inside settingsGroup,
    // so a button of the same name elsewhere in the window would not count as a duplicate.
    explicit SettingsControls(const QWidget *w)
        : settingsGroup(needed<QGroupBox>(w, "Настройки")),
          localSourceSwitch(needed<zv::ToggleSwitch>(w, "Загружать расписание локально (выключено: с сервера)")),
          serverAddressEdit(needed<QLineEdit>(w, "Адрес (IP)")),
          serverPortEdit(needed<QLineEdit>(w, "Порт")),
          addressNotice(byObjectName<QLabel>(w, "addressNotice")),
          whiteTextButton(needed<QRadioButton>(w, "Белый")),
          blackTextButton(needed<QRadioButton>(w, "Черный")),
          announceCheck(needed<QCheckBox>(w, "Оповещение")),
          announceModeGroup(needed<QGroupBox>(w, "Оповещение: голос или звонок")),
          voiceModeButton(needed<QRadioButton>(w, "Голос")),
          bellModeButton(needed<QRadioButton>(w, "Звонок")),
          sidePanelCheck(needed<QCheckBox>(w, "Отображать боковую панель")),
          stripCheck(needed<QCheckBox>(w, "Информация на панели задач")),
          musicCheck(needed<QCheckBox>(w, "Музыка во время перемены")),
          zeroLessonCheck(needed<QCheckBox>(w, "Есть нулевой урок")),
          autostartCheck(needed<QCheckBox>(w, "Автозапуск")),
          breakInsteadCheck(needed<QCheckBox>(w, "Перемена вместо окончания уроков")),
          volumeGroup(needed<QGroupBox>(w, "Громкость")),
          bellVolumeBar(needed<QScrollBar>(w, "Громкость оповещения")),
          musicVolumeBar(needed<QScrollBar>(w, "Громкость музыки")),
          bellVolumeLabel(byObjectName<QLabel>(w, "bellVolumeLabel")),
          musicVolumeLabel(byObjectName<QLabel>(w, "musicVolumeLabel")),
          soundGroup(needed<QGroupBox>(w, "Звук")),
          beginChosenButton(needed<QRadioButton>(w, "Начало урока: Выбранное")),
          beginRandomButton(needed<QRadioButton>(w, "Начало урока: Случайное")),
          breakChosenButton(needed<QRadioButton>(w, "Перемена: Выбранное")),
          breakRandomButton(needed<QRadioButton>(w, "Перемена: Случайное")),
          endChosenButton(needed<QRadioButton>(w, "Окончание уроков: Выбранное")),
          endRandomButton(needed<QRadioButton>(w, "Окончание уроков: Случайное")),
          beginVoicePicker(needed<QComboBox>(w, "Начало урока: звук")),
          breakVoicePicker(needed<QComboBox>(w, "Перемена: звук")),
          endVoicePicker(needed<QComboBox>(w, "Окончание уроков: звук")),
          beginPreviewButton(needed<QToolButton>(w, "Начало урока: прослушать")),
          breakPreviewButton(needed<QToolButton>(w, "Перемена: прослушать")),
          endPreviewButton(needed<QToolButton>(w, "Окончание уроков: прослушать")),
          saveSettingsButton(needed<QPushButton>(settingsGroup, "Сохранить")),
          scheduleGroup(needed<QGroupBox>(w, "Расписание звонков")),
          inTurnCheck(needed<QCheckBox>(w, "Проигрывать схемы по порядку")),
          schemeListView(needed<QTreeView>(w, "Список расписаний")),
          newSchemeEdit(needed<QLineEdit>(w, "Имя нового расписания")),
          addSchemeButton(needed<QToolButton>(w, "Добавить расписание")),
          weekGrid(w->findChild<zv::WeekGrid *>()),
          daysOffEditor(w->findChild<zv::DaysOffEditor *>()),
          contentScroller(w->findChild<QScrollArea *>())
    {
    }
    // Must stay declared before saveSettingsButton: members are initialized in declaration order,
    // whatever the order of the list, and that lookup uses this pointer as its root.
    QGroupBox *settingsGroup;
    zv::ToggleSwitch *localSourceSwitch;
    QLineEdit *serverAddressEdit, *serverPortEdit;
    QLabel *addressNotice;
    QRadioButton *whiteTextButton, *blackTextButton;
    QCheckBox *announceCheck;
    QGroupBox *announceModeGroup;
    QRadioButton *voiceModeButton, *bellModeButton;
    QCheckBox *sidePanelCheck, *stripCheck, *musicCheck, *zeroLessonCheck, *autostartCheck, *breakInsteadCheck;
    QGroupBox *volumeGroup;
    QScrollBar *bellVolumeBar, *musicVolumeBar;
    QLabel *bellVolumeLabel, *musicVolumeLabel;
    QGroupBox *soundGroup;
    // The accessible names carry the bell's prefix, as in "Перемена: Случайное". With the bare
    // word, three buttons would share a name and control() would abort.
    QRadioButton *beginChosenButton, *beginRandomButton, *breakChosenButton, *breakRandomButton, *endChosenButton, *endRandomButton;
    QComboBox *beginVoicePicker, *breakVoicePicker, *endVoicePicker;
    QToolButton *beginPreviewButton, *breakPreviewButton, *endPreviewButton;
    QPushButton *saveSettingsButton;
    QGroupBox *scheduleGroup;
    QCheckBox *inTurnCheck;
    QTreeView *schemeListView;
    QLineEdit *newSchemeEdit;
    QToolButton *addSchemeButton;
    // This and the next two are found by type alone: the first match is taken, and null is kept if
    // there is none.
    zv::WeekGrid *weekGrid;
    zv::DaysOffEditor *daysOffEditor;
    QScrollArea *contentScroller;
};

// The strip's text, arrows, tray icon and tray menu, looked up once.
struct StripControls {
    // The labels and the tray menu are required, but the icon and the actions may come out null,
    // so a test that needs one has to check it. The actions are searched in all menus under the
    // window, not just in trayMenu.
    explicit StripControls(const QWidget *w)
        : textLabel(byObjectName<QLabel>(w, "stripText")),
          whitePreviousArrow(byObjectName<QLabel>(w, "whitePreviousArrow")),
          whiteNextArrow(byObjectName<QLabel>(w, "whiteNextArrow")),
          blackPreviousArrow(byObjectName<QLabel>(w, "blackPreviousArrow")),
          blackNextArrow(byObjectName<QLabel>(w, "blackNextArrow")),
          trayIcon(w->findChild<QSystemTrayIcon *>()),
          trayMenu(byObjectName<QMenu>(w, "trayMenu")),
          bellsMenuAction(menuItem(w, "Звонки")),
          settingsAction(menuItem(w, "Настройки")),
          refreshAction(menuItem(w, "Обновить")),
          timetableAction(menuItem(w, "Расписание уроков")),
          menuPageAction(menuItem(w, "Меню")),
          aboutAction(menuItem(w, "О программе")),
          exitAction(menuItem(w, "Выход"))
    {
    }
    QLabel *textLabel;
    QLabel *whitePreviousArrow, *whiteNextArrow, *blackPreviousArrow, *blackNextArrow;
    // A tray icon is a QObject but not a widget, so accessibleNameOf() cannot take it and its type
    // serves as the key.
    QSystemTrayIcon *trayIcon;
    QMenu *trayMenu;
    // These belong to the program's objects. If a menu deleted and rebuilt its items after the
    // lookup, the pointers would dangle and the struct would have to be built anew.
    QAction *bellsMenuAction, *settingsAction, *refreshAction, *timetableAction, *menuPageAction, *aboutAction, *exitAction;
};

} // namespace zvtest
