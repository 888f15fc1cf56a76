/*
 * Shows the school day's periods without bells and turns two dates and a text into a new one. The
 * editor keeps no copy of the data: adding and removing take the list from day_.daysOff(), change
 * it and hand the whole list back through save(). The list on screen is refilled by showLoaded(),
 * which the settings window connects to SchoolDay::daysOffLoaded, and its rows must stay in the
 * order of day_.daysOff(), because removal goes by row number.
 */
#include "ui/settings/daysoffeditor.h"

#include "ui/common/errors.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace zv {

DaysOffEditor::DaysOffEditor(SchoolDay &day, QWidget *parent)
    : QGroupBox(QStringLiteral("Дни без звонков"), parent), day_(day)
{
    setAccessibleName(title());
    periodList = new QListWidget(this);
    periodList->setAccessibleName(QStringLiteral("Список дней без звонков"));
    periodList->setFixedHeight(64);
    const QDate today = QDate::currentDate();
    fromEdit = new QDateEdit(today, this);
    fromEdit->setAccessibleName(QStringLiteral("Первый день"));
    toEdit = new QDateEdit(today, this);
    toEdit->setAccessibleName(QStringLiteral("Последний день"));
    for (QDateEdit *e : {fromEdit, toEdit}) {
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setCalendarPopup(true);
        // The date's text field is a control of its own for screen readers.
        if (auto *field = e->findChild<QLineEdit *>())
            field->setAccessibleName(e->accessibleName() + QStringLiteral(": дата"));
    }
    textEdit = new QLineEdit(this);
    textEdit->setAccessibleName(QStringLiteral("Текст"));
    textEdit->setPlaceholderText(QStringLiteral("Осенние каникулы"));
    textEdit->setMaxLength(200);
    addButton = new QPushButton(QStringLiteral("Добавить"), this);
    addButton->setAccessibleName(QStringLiteral("Добавить дни без звонков"));
    removeButton = new QPushButton(QStringLiteral("Удалить"), this);
    removeButton->setAccessibleName(QStringLiteral("Удалить выбранные дни без звонков"));

    auto *l = new QGridLayout(this);
    l->addWidget(periodList, 0, 0, 1, 4);
    l->addWidget(new QLabel(QStringLiteral("С"), this), 1, 0);
    l->addWidget(fromEdit, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("по"), this), 1, 2);
    l->addWidget(toEdit, 1, 3);
    l->addWidget(textEdit, 2, 0, 1, 4);
    l->addWidget(addButton, 3, 0, 1, 2);
    l->addWidget(removeButton, 3, 2, 1, 2);
    l->setColumnStretch(1, 1);
    l->setColumnStretch(3, 1);

    // A period never ends before it begins.
    connect(fromEdit, &QDateEdit::dateChanged, toEdit, [this](const QDate &d) {
        // A last day before the new minimum is moved up to it: with 10.03 to 12.03 shown, choosing
        // 15.03 as the first day makes the last day 15.03 too.
        toEdit->setMinimumDate(d);
    });
    connect(addButton, &QPushButton::clicked, this, &DaysOffEditor::onAddClicked);
    connect(removeButton, &QPushButton::clicked, this, &DaysOffEditor::onRemoveClicked);
}

void DaysOffEditor::showLoaded()
{
    // The server's periods come from the server: here they are only shown.
    const bool editable = day_.source() == Source::Local;
    for (QWidget *w : {static_cast<QWidget *>(fromEdit), static_cast<QWidget *>(toEdit),
                       static_cast<QWidget *>(textEdit), static_cast<QWidget *>(addButton),
                       static_cast<QWidget *>(removeButton)})
        w->setEnabled(editable);
    showPeriods();
}

void DaysOffEditor::showPeriods()
{
    periodList->clear();
    for (const DayOffPeriod &p : day_.daysOff())
        periodList->addItem(dayOffLine(p));
}

// Passes on the complete list, not a change to it. False means the error has been shown and
// nothing the user typed should be thrown away.
bool DaysOffEditor::save(const QList<DayOffPeriod> &periods)
{
    const QString err = day_.setDaysOff(periods);
    if (!err.isEmpty()) {
        showError(err);
        return false;
    }
    return true;
}

void DaysOffEditor::onAddClicked()
{
    // A line break in the text would split the period's line in the file.
    const QString text = textEdit->text().simplified();
    // Until the first day is changed for the first time, toEdit has no minimum. std::max covers
    // that state: first day 10.03 and last day 08.03 become the single day 10.03.
    const DayOffPeriod added{fromEdit->date(), std::max(fromEdit->date(), toEdit->date()), text};
    // The fields start at today: one click would silence the school for the rest of the day.
    const QDate today = QDate::currentDate();
    if (added.from <= today && today <= added.to) {
        QMessageBox question(QMessageBox::Question, title(), QStringLiteral("Сегодня звонков не будет. Добавить?"),
                             QMessageBox::Yes | QMessageBox::No, this);
        // No is the answer Enter gives, so a careless key press adds nothing.
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes)
            return;
    }
    QList<DayOffPeriod> periods = day_.daysOff();
    periods << added;
    // The text is cleared only after a successful save; after an error it stays for another try.
    if (save(periods))
        textEdit->clear();
}

void DaysOffEditor::onRemoveClicked()
{
    const int row = periodList->currentRow();
    // currentRow() is -1 when nothing is selected. The upper bound keeps removeAt() within the
    // day's list should the rows on screen be out of step with it.
    if (row < 0 || row >= day_.daysOff().size())
        return;
    QList<DayOffPeriod> periods = day_.daysOff();
    periods.removeAt(row);
    save(periods);
}

} // namespace zv
