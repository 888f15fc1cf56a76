#pragma once
// The tray's "Звонки" → "Сегодня": how today rings, for today only. "По схеме" ▸ each scheme,
// "Как" ▸ each weekday, "Без звонков", "Тихо" and "Как обычно"; today's kind is checked.
#include "day/schoolday.h"

#include <QMenu>

namespace zv {

class TodayMenu : public QMenu {
    Q_OBJECT
public:
    explicit TodayMenu(SchoolDay &day, QWidget *parent = nullptr);

private:
    // The schemes of the list and today's kind as the menu opens.
    void rebuild();
    QAction *addChoice(QMenu *menu, const QString &text, DayKind kind, const QString &scheme = {}, int weekday = 0);
    // Asks for the password when one is set, then hands the choice to the day.
    void choose(DayKind kind, const QString &scheme, int weekday);

    SchoolDay &day_;
};

} // namespace zv
