/*
 * Builds and runs a page where days that ring differently from the usual week are entered, listed
 * and previewed. Data comes from the school day and goes back to it: showLoaded() refills the
 * scheme picker, the entry list, the calendar marks and the days ahead, while the buttons turn the
 * form into a SpecialDay, put it into a copy of the list and hand that whole list to save().
 * Signals from the school day go through showLoadedSoon(), which folds a burst of them into one
 * redraw. The rows of the entry list have the same order as day_.specialDays(), so a row number
 * serves as an index into both.
 */
#include "ui/settings/specialdayseditor.h"

#include "core/schedule.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace zv {

namespace {
const QString kTitle = QStringLiteral("Особые дни");

// Text of the first preview column: the short weekday name, then day and month without the year.
QString shortDate(const QDate &d)
{
    return weekdayShort(d.dayOfWeek()) + QLatin1Char(' ') + d.toString(QStringLiteral("dd.MM"));
}
} // namespace

// DayMark::None gives an invalid QColor, which is no colour to paint with, so callers test for
// None before they set a background.
QColor SpecialDaysEditor::markColour(DayMark mark)
{
    switch (mark) {
    case DayMark::Special: return QColor(0xbb, 0xdd, 0xff);
    case DayMark::Quiet: return QColor(0xff, 0xe6, 0x99);
    case DayMark::NoBells: return QColor(0xff, 0xbb, 0xbb);
    case DayMark::None: break;
    }
    return {};
}

// Creates all widgets first, then the layouts, then the connections, and only then fills in data.
// showLoaded() and onActionChosen() use nearly every member widget, so they must stay at the end.
SpecialDaysEditor::SpecialDaysEditor(SchoolDay &day, QWidget *parent) : QWidget(parent), day_(day)
{
    setAccessibleName(kTitle);
    calendar = new QCalendarWidget(this);
    calendar->setAccessibleName(QStringLiteral("Календарь особых дней"));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar->setFixedSize(250, 170);
    // The calendar's own controls, named for screen readers.
    const std::pair<const char *, QString> inner[] = {
        {"qt_calendar_prevmonth", QStringLiteral("Предыдущий месяц")}, {"qt_calendar_nextmonth", QStringLiteral("Следующий месяц")},
        {"qt_calendar_monthbutton", QStringLiteral("Месяц")}, {"qt_calendar_yearbutton", QStringLiteral("Год")},
        {"qt_calendar_yearedit", QStringLiteral("Год календаря")}, {"qt_calendar_calendarview", QStringLiteral("Дни месяца")}};
    // These are the object names Qt gives the parts inside its calendar. A name that finds no
    // widget is skipped, so the only loss then is that part's spoken name.
    for (const auto &[object, name] : inner)
        if (auto *w = calendar->findChild<QWidget *>(QLatin1String(object)))
            w->setAccessibleName(name);

    auto *legend = new QHBoxLayout;
    for (const auto &[mark, text] : {std::pair{DayMark::Special, QStringLiteral("особый день")},
                                     std::pair{DayMark::Quiet, QStringLiteral("тихо")},
                                     std::pair{DayMark::NoBells, QStringLiteral("без звонков")}}) {
        auto *swatch = new QLabel(text, this);
        swatch->setStyleSheet(QStringLiteral("background: %1; padding: 0 4px;").arg(markColour(mark).name()));
        swatch->setAccessibleName(QStringLiteral("Цвет в календаре: ") + text);
        legend->addWidget(swatch);
    }
    legend->addStretch();

    // "Today" is taken from the school day's clock here, in showPreview() and in confirmToday(),
    // so the three agree on which day it is.
    const QDate today = day_.now().date();
    fromEdit = new QDateEdit(today, this);
    fromEdit->setAccessibleName(QStringLiteral("Особый день: первый день"));
    toEdit = new QDateEdit(today, this);
    toEdit->setAccessibleName(QStringLiteral("Особый день: последний день"));
    for (QDateEdit *e : {fromEdit, toEdit}) {
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setCalendarPopup(true);
        // The text field inside a date edit is a widget of its own, so it gets its own name, made
        // from the outer one plus a suffix.
        if (auto *field = e->findChild<QLineEdit *>())
            field->setAccessibleName(e->accessibleName() + QStringLiteral(": дата"));
    }
    actionPicker = new QComboBox(this);
    actionPicker->setAccessibleName(QStringLiteral("Особый день: действие"));
    // Each item carries its DayKind as data, and the rest of the code looks items up by that data.
    // The order and the wording can change without touching the handlers.
    actionPicker->addItem(QStringLiteral("схема"), int(DayKind::Scheme));
    actionPicker->addItem(QStringLiteral("как"), int(DayKind::AsWeekday));
    actionPicker->addItem(QStringLiteral("без звонков"), int(DayKind::NoBells));
    actionPicker->addItem(QStringLiteral("тихо"), int(DayKind::Quiet));
    actionPicker->addItem(QStringLiteral("как обычно"), int(DayKind::Usual));
    schemePicker = new QComboBox(this);
    schemePicker->setAccessibleName(QStringLiteral("Особый день: схема"));
    weekdayPicker = new QComboBox(this);
    weekdayPicker->setAccessibleName(QStringLiteral("Особый день: как день недели"));
    // Item index is the weekday number less one, so index 4 chosen below is day 5, Friday. The
    // number itself is kept as item data for formEntry() and onEntryChosen().
    for (int d = 1; d <= 7; ++d)
        weekdayPicker->addItem(weekdayPlain(d), d);
    weekdayPicker->setCurrentIndex(4);   // a working Saturday most often follows Friday
    textEdit = new QLineEdit(this);
    textEdit->setAccessibleName(QStringLiteral("Особый день: текст"));
    textEdit->setPlaceholderText(QStringLiteral("Предпраздничный день"));
    textEdit->setMaxLength(200);
    addButton = new QPushButton(QStringLiteral("Добавить"), this);
    addButton->setAccessibleName(QStringLiteral("Добавить особый день"));
    changeButton = new QPushButton(QStringLiteral("Изменить"), this);
    changeButton->setAccessibleName(QStringLiteral("Изменить выбранный особый день"));
    removeButton = new QPushButton(QStringLiteral("Удалить"), this);
    removeButton->setAccessibleName(QStringLiteral("Удалить выбранный особый день"));

    entryList = new QListWidget(this);
    entryList->setAccessibleName(QStringLiteral("Список особых дней"));
    serverFileLine = new QLabel(QStringLiteral("Показан файл сервера: особые дни меняются на сервере."), this);
    serverFileLine->setWordWrap(true);
    // Hidden until showLoaded() at the end of the constructor finds out which source is in use.
    serverFileLine->hide();
    previewList = new QTreeWidget(this);
    previewList->setAccessibleName(QStringLiteral("Ближайшие %1 дней").arg(kPreviewDays));
    previewList->setHeaderLabels({QStringLiteral("День"), QStringLiteral("Звонки"), QStringLiteral("Почему")});
    previewList->setRootIsDecorated(false);
    previewList->setUniformRowHeights(true);
    previewList->setSelectionMode(QAbstractItemView::NoSelection);
    previewList->setColumnWidth(0, 62);
    previewList->setColumnWidth(1, 168);
    previewList->header()->setAccessibleName(QStringLiteral("Ближайшие дни: столбцы"));

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("С"), this), 0, 0);
    form->addWidget(fromEdit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("по"), this), 0, 2);
    form->addWidget(toEdit, 0, 3);
    form->addWidget(actionPicker, 1, 0, 1, 2);
    // The scheme picker and the weekday picker share one cell of the grid. That works because
    // onActionChosen() leaves at most one of them visible.
    form->addWidget(schemePicker, 1, 2, 1, 2);
    form->addWidget(weekdayPicker, 1, 2, 1, 2);
    form->addWidget(textEdit, 2, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(changeButton);
    buttons->addWidget(removeButton);
    form->addLayout(buttons, 3, 0, 1, 4);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(calendar);
    left->addLayout(legend);
    left->addLayout(form);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(entryList, 2);
    right->addWidget(serverFileLine);
    auto *ahead = new QLabel(previewList->accessibleName() + QLatin1Char(':'), this);
    right->addWidget(ahead);
    right->addWidget(previewList, 5);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(left);
    l->addLayout(right, 1);

    // Raising the first day pulls the last day along: with 10.05–12.05 in the form, a first day of
    // 15.05 makes the minimum 15.05 and the last day follows. Lowering the first day only lowers
    // the minimum and leaves the last day as it is.
    connect(fromEdit, &QDateEdit::dateChanged, toEdit, [this](const QDate &d) { toEdit->setMinimumDate(d); });
    // Connected after the picker was filled, so filling it did not run the handler; the direct
    // call of onActionChosen() further down sets the first state.
    connect(actionPicker, &QComboBox::currentIndexChanged, this, &SpecialDaysEditor::onActionChosen);
    connect(entryList, &QListWidget::currentRowChanged, this, &SpecialDaysEditor::onEntryChosen);
    connect(addButton, &QPushButton::clicked, this, &SpecialDaysEditor::onAddClicked);
    connect(changeButton, &QPushButton::clicked, this, &SpecialDaysEditor::onChangeClicked);
    connect(removeButton, &QPushButton::clicked, this, &SpecialDaysEditor::onRemoveClicked);
    connect(calendar, &QCalendarWidget::currentPageChanged, this, &SpecialDaysEditor::markCalendar);
    // Keeps the description read by screen readers in step with the selected day; markCalendar()
    // sets it again when the day's ringing may have changed but the selection has not.
    connect(calendar, &QCalendarWidget::selectionChanged, this, [this] {
        calendar->setAccessibleDescription(dayRingingText(calendar->selectedDate(), day_.ringingOn(calendar->selectedDate())));
    });
    // A day picked in the calendar is the form's day.
    connect(calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        // The first day must be set before the last. With 20.05 in the form and 10.05 clicked, the
        // first line lowers the minimum to 10.05; in the other order the last day would be held at
        // the old minimum of 20.05.
        fromEdit->setDate(d);
        toEdit->setDate(d);
    });
    for (auto signal : {&SchoolDay::specialDaysLoaded, &SchoolDay::daysOffLoaded})
        connect(&day_, signal, this, &SpecialDaysEditor::showLoadedSoon);
    connect(&day_, &SchoolDay::todaysKindChanged, this, &SpecialDaysEditor::showLoadedSoon);
    connect(&day_, &SchoolDay::schemeInUseChanged, this, &SpecialDaysEditor::showLoadedSoon);
    connect(&day_, &SchoolDay::listLoaded, this, &SpecialDaysEditor::showLoadedSoon);
    connect(&day_, &SchoolDay::settingsApplied, this, &SpecialDaysEditor::showLoadedSoon);
    // Nothing has changed the action since the connection was made, so the pickers' visibility is
    // set by hand for the first item.
    onActionChosen();
    showLoaded();
}

void SpecialDaysEditor::showLoadedSoon()
{
    // A reload of the source sends several of these at once: one redraw after them.
    if (showQueued_)
        return;
    // Further signals return early until the timer has run. A delay of 0 means the redraw happens
    // when control is back in the event loop, after the handlers of the current burst.
    showQueued_ = true;
    // With this as the context object, the call is dropped if the editor is destroyed first. The
    // flag is cleared before the redraw, so a signal arriving during it queues another one instead
    // of being lost.
    QTimer::singleShot(0, this, [this] {
        showQueued_ = false;
        showLoaded();
    });
}

void SpecialDaysEditor::showEvent(QShowEvent *e)
{
    // The days ahead start at today, which may have changed since the page was last shown.
    showLoaded();
    QWidget::showEvent(e);
}

// Refreshes everything that depends on the school day but leaves the dates, action, weekday and
// text of the form alone, so a redraw does not discard what is being typed.
void SpecialDaysEditor::showLoaded()
{
    // The server's entries come from the server: here they are only shown.
    const bool editable = day_.source() == Source::Local;
    // Only the form and its buttons are switched off. The calendar, the entry list and the preview
    // stay usable, so entries can still be looked at when the source is not local.
    for (QWidget *w : std::initializer_list<QWidget *>{fromEdit, toEdit, actionPicker, schemePicker, weekdayPicker, textEdit,
                                                       addButton, changeButton, removeButton})
        w->setEnabled(editable);
    serverFileLine->setVisible(day_.source() == Source::Server);
    // clear() loses the choice, so the name is remembered and chosen again after the refill. If
    // that scheme is gone, the picker stays on the first one; with no schemes at all its text is
    // empty, which onAddClicked() and onChangeClicked() refuse.
    const QString scheme = schemePicker->currentText();
    schemePicker->clear();
    schemePicker->addItems(day_.schemeNames());
    schemePicker->setCurrentText(scheme);
    showEntries();
    markCalendar();
    showPreview();
}

// Refills the list and puts the choice back by row number. If the list has become too short for
// that row, as after removing the last of three entries (row 2, count now 2), the row is not
// restored.
void SpecialDaysEditor::showEntries()
{
    const int row = entryList->currentRow();
    // Without the blocker, clearing the list and choosing the row again would run onEntryChosen()
    // and overwrite the form with the stored entry at every redraw.
    const QSignalBlocker quiet(entryList);
    entryList->clear();
    for (const SpecialDay &e : day_.specialDays())
        entryList->addItem(specialDayLine(e));
    if (row < entryList->count())
        entryList->setCurrentRow(row);
}

void SpecialDaysEditor::markCalendar()
{
    // A null date clears the formats of all dates. Otherwise days of months shown earlier would
    // keep marks that may no longer hold.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    // The page shows up to six weeks around its month.
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    // Six weeks are 42 cells, so after a 28-day month at most 14 days of the next one fit, the
    // last being its first day plus 13. The loop goes from 7 days before the month to 14 days
    // after the first of the next, which covers that; for May it runs from 24.04 to 15.06.
    for (QDate d = first.addDays(-7); d <= first.addMonths(1).addDays(14); d = d.addDays(1)) {
        const DayRinging r = day_.ringingOn(d);
        QTextCharFormat f;
        if (const DayMark mark = dayMark(r); mark != DayMark::None)
            f.setBackground(markColour(mark));
        // The tooltip is set on unmarked days too, so each day of the page tells how it rings.
        f.setToolTip(dayRingingText(d, r));
        calendar->setDateTextFormat(d, f);
    }
    calendar->setAccessibleDescription(dayRingingText(calendar->selectedDate(), day_.ringingOn(calendar->selectedDate())));
}

void SpecialDaysEditor::showPreview()
{
    previewList->clear();
    const QDate today = day_.now().date();
    // Today counts as the first day, so with 14 days the last row is today plus 13.
    for (int i = 0; i < kPreviewDays; ++i) {
        const QDate d = today.addDays(i);
        const DayRinging r = day_.ringingOn(d);
        // Passing the tree as parent appends the item to it and makes the tree its owner; the
        // clear() above deletes the items of the previous run.
        auto *item = new QTreeWidgetItem(previewList, {shortDate(d), ringingSummary(r), ringingReason(r)});
        const QString whole = dayRingingText(d, r);
        // The full sentence is put on all three columns, as the narrow ones can cut their text
        // short.
        for (int c = 0; c < 3; ++c)
            item->setToolTip(c, whole);
        if (const DayMark mark = dayMark(r); mark != DayMark::None)
            item->setBackground(0, markColour(mark));
    }
}

// Copies the chosen entry into the form. Row -1, which means that no entry is chosen, leaves the
// form as it is.
void SpecialDaysEditor::onEntryChosen(int row)
{
    if (row < 0 || row >= day_.specialDays().size())
        return;
    const SpecialDay &e = day_.specialDays()[row];
    // First day before last day, as in the calendar's click handler: the new first day sets the
    // minimum that the last day is then held to.
    fromEdit->setDate(e.from);
    toEdit->setDate(e.to);
    // A changed index runs onActionChosen(), which brings up the picker that belongs to this kind.
    actionPicker->setCurrentIndex(actionPicker->findData(int(e.kind)));
    if (e.kind == DayKind::Scheme)
        schemePicker->setCurrentText(e.scheme);
    if (e.kind == DayKind::AsWeekday)
        weekdayPicker->setCurrentIndex(weekdayPicker->findData(e.weekday));
    textEdit->setText(e.text);
    // Selecting in code raises selectionChanged but not clicked. The click handler, which puts one
    // day into both date fields, therefore does not run, and an entry of several days keeps its
    // last day.
    calendar->setSelectedDate(e.from);
}

// Shows the extra picker the action needs. The other three kinds need none, and both are hidden.
void SpecialDaysEditor::onActionChosen()
{
    const auto kind = DayKind(actionPicker->currentData().toInt());
    schemePicker->setVisible(kind == DayKind::Scheme);
    weekdayPicker->setVisible(kind == DayKind::AsWeekday);
}

SpecialDay SpecialDaysEditor::formEntry() const
{
    SpecialDay e;
    e.from = fromEdit->date();
    // Guards against a last day before the first, since the minimum is not set until the first day
    // changes for the first time. A form with 10.05 and 08.05 gives the single day 10.05.
    e.to = std::max(fromEdit->date(), toEdit->date());
    e.kind = DayKind(actionPicker->currentData().toInt());
    // The scheme and the weekday are filled in only for the kind that uses them; otherwise they
    // keep the defaults of SpecialDay, whatever the hidden pickers hold.
    if (e.kind == DayKind::Scheme)
        e.scheme = schemePicker->currentText();
    if (e.kind == DayKind::AsWeekday)
        e.weekday = weekdayPicker->currentData().toInt();
    // A line break or a "|" in the text would change the entry's line in the file.
    e.text = textEdit->text().simplified();
    return e;
}

// Returns true at once when no touched entry covers today, both end days included, so callers can
// treat true as leave to go on.
bool SpecialDaysEditor::confirmToday(const QList<SpecialDay> &touched, const QString &verb)
{
    const QDate today = day_.now().date();
    const bool coversToday = std::any_of(touched.begin(), touched.end(),
                                         [&today](const SpecialDay &e) { return e.from <= today && today <= e.to; });
    if (!coversToday)
        return true;
    QMessageBox question(QMessageBox::Question, kTitle, QStringLiteral("Сегодня звонки будут по-другому. ") + verb,
                         QMessageBox::Yes | QMessageBox::No, this);
    // With No as the default button, pressing Enter by habit does not change today's bells.
    question.setDefaultButton(QMessageBox::No);
    return question.exec() == QMessageBox::Yes;
}

bool SpecialDaysEditor::save(const QList<SpecialDay> &entries)
{
    // An empty string means success; any other text is the error to be shown.
    const QString err = day_.setSpecialDays(entries);
    if (!err.isEmpty()) {
        // The form keeps what was typed, to try again.
        day_.tell({Problem::Kind::Message, err, kTitle});
        return false;
    }
    // Redrawn at once instead of waiting for the queued redraw, because onAddClicked() chooses the
    // new row as soon as this returns.
    showLoaded();
    return true;
}

// Checks the form, asks if today is affected, then appends the entry. The final setCurrentRow() is
// outside the signal blocker of showEntries(), so it does run onEntryChosen(); it relies on the
// appended entry being the last in the list.
void SpecialDaysEditor::onAddClicked()
{
    const SpecialDay added = formEntry();
    if (added.kind == DayKind::Scheme && added.scheme.isEmpty()) {
        day_.tell({Problem::Kind::Message, QStringLiteral("Выберите схему особого дня из списка."), kTitle});
        return;
    }
    if (!confirmToday({added}, QStringLiteral("Добавить?")))
        return;
    // Copied after the question, so a list read anew while the dialog was open is the one that
    // gets the entry.
    QList<SpecialDay> entries = day_.specialDays();
    entries << added;
    // The new entry is chosen: the form shows it, ready to be changed.
    if (save(entries))
        entryList->setCurrentRow(entryList->count() - 1);
}

void SpecialDaysEditor::onChangeClicked()
{
    const int row = entryList->currentRow();
    // Row -1 means that nothing is chosen, and the click does nothing.
    if (row < 0 || row >= day_.specialDays().size())
        return;
    const SpecialDay changed = formEntry();
    if (changed.kind == DayKind::Scheme && changed.scheme.isEmpty()) {
        day_.tell({Problem::Kind::Message, QStringLiteral("Выберите схему особого дня из списка."), kTitle});
        return;
    }
    QList<SpecialDay> entries = day_.specialDays();
    // Both the old and the new entry are checked, because moving an entry off today changes the
    // bells as much as moving one onto it. For an entry moved from today to tomorrow, only the old
    // one covers today.
    if (!confirmToday({entries[row], changed}, QStringLiteral("Изменить?")))
        return;
    entries[row] = changed;
    save(entries);
}

void SpecialDaysEditor::onRemoveClicked()
{
    const int row = entryList->currentRow();
    if (row < 0 || row >= day_.specialDays().size())
        return;
    QList<SpecialDay> entries = day_.specialDays();
    // Deleting an entry that covers today brings back the day's other plan, so it needs the same
    // question as adding one.
    if (!confirmToday({entries[row]}, QStringLiteral("Удалить?")))
        return;
    entries.removeAt(row);
    save(entries);
}

} // namespace zv
