/*
 * Offers the ways today can ring and passes the chosen one to the school day. The items are
 * rebuilt from the day at each opening, so the check mark comes from the day's state and not from
 * the last click.
 */
#include "ui/strip/todaymenu.h"

#include "ui/common/passwordprompt.h"

#include <QActionGroup>

namespace zv {

TodayMenu::TodayMenu(SchoolDay &day, QWidget *parent) : QMenu(QStringLiteral("Сегодня"), parent), day_(day)
{
    setObjectName(QStringLiteral("todayMenu"));
    setAccessibleName(QStringLiteral("Сегодня"));
    connect(this, &QMenu::aboutToShow, this, &TodayMenu::rebuild);
    // Filled once now as well, so the menu has items before its first opening.
    rebuild();
}

void TodayMenu::rebuild()
{
    clear();
    const DayRinging today = day_.todaysKind();
    // One group spans this menu and both submenus, so a single choice is checked among them all.
    auto *group = new QActionGroup(this);
    const auto checked = [&](QAction *a, bool on) {
        a->setCheckable(true);
        a->setChecked(on);
        group->addAction(a);
    };
    QMenu *schemes = addMenu(QStringLiteral("По схеме"));
    for (const QString &name : day_.schemeNames())
        checked(addChoice(schemes, name, DayKind::Scheme, name), today.kind == DayKind::Scheme && today.scheme == name);
    schemes->setEnabled(!day_.schemeNames().isEmpty());
    QMenu *weekdays = addMenu(QStringLiteral("Как"));
    for (int d = 1; d <= kDays; ++d)
        checked(addChoice(weekdays, weekdayPlain(d), DayKind::AsWeekday, {}, d),
                today.kind == DayKind::AsWeekday && today.weekday == d);
    checked(addChoice(this, QStringLiteral("Без звонков"), DayKind::NoBells), today.kind == DayKind::NoBells);
    checked(addChoice(this, QStringLiteral("Тихо"), DayKind::Quiet), today.kind == DayKind::Quiet);
    addSeparator();
    // Checked while today rings by the week; chosen, it holds against the files too.
    checked(addChoice(this, QStringLiteral("Как обычно"), DayKind::Usual), today.kind == DayKind::Usual);
}

QAction *TodayMenu::addChoice(QMenu *menu, const QString &text, DayKind kind, const QString &scheme, int weekday)
{
    QAction *a = menu->addAction(text);
    // triggered comes from the user's choice and not from setChecked(), so rebuilding the menu
    // never calls choose().
    connect(a, &QAction::triggered, this, [this, kind, scheme, weekday] { choose(kind, scheme, weekday); });
    return a;
}

void TodayMenu::choose(DayKind kind, const QString &scheme, int weekday)
{
    // The click has already moved the check mark; after a refusal the next rebuild() puts it back.
    if (!passwordAllows(nullptr, day_.passwordGuard()))
        return;
    // An empty string means the choice was accepted; otherwise the text goes to the user through
    // the day.
    if (const QString err = day_.chooseToday(kind, scheme, weekday); !err.isEmpty())
        day_.tell({Problem::Kind::Message, err, QStringLiteral("Сегодня")});
}

} // namespace zv
