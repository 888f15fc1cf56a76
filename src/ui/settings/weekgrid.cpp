#include "ui/settings/weekgrid.h"

#include "core/rtftable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QToolButton>

namespace zv {

namespace {
const char *const kColumnNames[] = {"Начало урока, час", "Начало урока, минуты", "Окончание урока, час",
                                    "Окончание урока, минуты", "Длительность урока", "Перемена после урока"};
// Copy-day: two sheets, one over the other. Clipboard: a board with its clip.
QIcon buttonPicture(bool clipboard)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    if (clipboard) {
        p.setBrush(QColor(222, 184, 135));
        p.drawRoundedRect(QRectF(3.5, 2.5, 11, 14), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 5.5, 7, 9));
        p.setBrush(QColor(120, 120, 120));
        p.drawRoundedRect(QRectF(6.5, 1.5, 5, 3), 1, 1);
    } else {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 9, 11));
        p.drawRect(QRectF(6.5, 5.5, 9, 11));
        for (qreal y : {8.5, 11.0, 13.5})
            p.drawLine(QPointF(8.5, y), QPointF(13.5, y));
    }
    return QIcon(pm);
}

} // namespace

WeekGrid::WeekGrid(SchoolDay &day, QWidget *parent) : QGroupBox(QStringLiteral("Время"), parent), day_(day)
{
    setAccessibleName(title());
    int h = 0;
    for (int i = 1; i <= kRows; ++i) {
        for (int j = 1; j <= kFieldsPerDay; ++j) {
            auto *c = new QComboBox(this);
            c->addItems(columnEntries(j));
            if (h == 0)
                h = c->sizeHint().height();
            c->setGeometry(j * 60 - 30, i * h + 30, 50, h);
            c->setEnabled(j != kEndH && j != kEndM);
            c->setCurrentIndex(0);
            c->setAccessibleName(boxName(i, j));
            // A user's pick, never a selection made here.
            connect(c, &QComboBox::activated, this, &WeekGrid::recomputeTimes);
            boxes[i][j] = c;
            if (j == 1) {
                rowLabels[i] = new QLabel(QString::number(i), this);
                rowLabels[i]->setObjectName(QStringLiteral("row%1").arg(i));   // its name follows the numbering
                rowLabels[i]->setGeometry(8, i * h + 30 + 5, 20, h - 8);
            }
        }
    }
    const auto heading = [this](const char *text, int left, int top, int width) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(left, top, width, 16);
    };
    const int row1 = h + 30;
    heading("Начало", 30, row1 - 34, 110);
    heading("Окончание", 150, row1 - 34, 110);
    heading("Длит.", 270, row1 - 34, 50);
    heading("Перемена", 322, row1 - 34, 66);
    heading("час.", 30, row1 - 18, 50);
    heading("мин.", 90, row1 - 18, 50);
    heading("час.", 150, row1 - 18, 50);
    heading("мин.", 210, row1 - 18, 50);

    const int selTop = rowLabels[kRows]->y() + 30;
    for (int d = 1; d <= kDays; ++d) {
        auto *b = new QRadioButton(this);
        b->setToolTip(QString());
        b->setProperty("hint", d);
        b->setGeometry(42 * d, selTop, 17, 17);
        b->setAccessibleName(weekdayPlain(d));
        b->installEventFilter(this);
        // The keyboard's choice as well as any mouse button's.
        connect(b, &QRadioButton::clicked, this, [this, d] { onDayClicked(d); });
        dayButtons[d] = b;
        auto *l = new QLabel(weekdayShort(d), this);
        l->setGeometry(42 * d, selTop + 17, 24, 16);
    }

    const int weekday = QDate::currentDate().dayOfWeek();
    shownDay_ = weekday;
    todayLabel = new QLabel(QStringLiteral("сегодня ") + weekdayName(weekday));
    todayLabel->setObjectName(QStringLiteral("today"));   // its accessible name is its text

    copyDayMenu = new QMenu(this);
    copyDayMenu->setAccessibleName(QStringLiteral("Копировать день"));
    copyTitle = copyDayMenu->addAction(QString());
    copyTitle->setEnabled(false);
    copyDayMenu->addSeparator();
    connect(copyDayMenu, &QMenu::aboutToShow, this, [this] {
        copyTitle->setText(QStringLiteral("Скопировать на %1 расписание дня:")
                               .arg(weekdayOnto(shownDay())));
    });
    for (int d = 1; d <= kDays; ++d) {
        copyDayActions[d] = copyDayMenu->addAction(weekdayPlain(d));
        copyDayActions[d]->setData(d);
        connect(copyDayActions[d], &QAction::triggered, this, [this, d] { copyDayFrom(d); });
    }

    const int right = 6 * 60 - 30 + 50 + 24;   // the buttons' column, right of the grid
    saveSchemeButton = new QPushButton(QStringLiteral("Сохранить"), this);
    saveSchemeButton->setAccessibleName(QStringLiteral("Сохранить расписание"));
    saveSchemeButton->setGeometry(right, selTop + 4, 104, 28);
    connect(saveSchemeButton, &QPushButton::clicked, this, &WeekGrid::saveClicked);
    copyDayButton = new QToolButton(this);
    copyDayButton->setIcon(buttonPicture(false));
    copyDayButton->setToolTip(QStringLiteral("Копировать день"));
    copyDayButton->setAccessibleName(QStringLiteral("Копировать день"));
    copyDayButton->setGeometry(right + 104 - 28, selTop - 32, 28, 28);
    connect(copyDayButton, &QToolButton::clicked, this, &WeekGrid::onCopyDayClicked);
    clipboardButton = new QToolButton(this);
    clipboardButton->setIcon(buttonPicture(true));
    clipboardButton->setToolTip(QStringLiteral("Копировать в буфер обмена"));
    clipboardButton->setAccessibleName(QStringLiteral("Копировать в буфер обмена"));
    clipboardButton->setGeometry(right, selTop - 32, 28, 28);
    connect(clipboardButton, &QToolButton::clicked, this, &WeekGrid::onClipboardClicked);

    setFixedSize(right + 104 + 10, selTop + 17 + 16 + 10);
}

QString WeekGrid::boxName(int row, int field)
{
    return QStringLiteral("%1, строка %2").arg(QString::fromUtf8(kColumnNames[field - 1])).arg(row);
}

GridTexts WeekGrid::texts() const
{
    GridTexts g;
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kFieldsPerDay; ++j)
            g.at(i, j) = boxes[i][j]->currentText();
    return g;
}

void WeekGrid::setTexts(const GridTexts &g)
{
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kFieldsPerDay; ++j) {
            QComboBox *box = boxes[i][j];
            // A text that is no entry is shown as an extra one, which goes again with the next text.
            const QStringList entries = boxEntries(j, g.at(i, j));
            QStringList items;
            for (int k = 0; k < box->count(); ++k)
                items << box->itemText(k);
            if (items != entries) {
                box->clear();
                box->addItems(entries);
            }
            box->setCurrentIndex(entries.indexOf(g.at(i, j)));
        }
}

void WeekGrid::showDay(int weekday)
{
    shownDay_ = weekday;
    dayButtons[weekday]->setChecked(true);
    loadDay(weekday);
}

void WeekGrid::recomputeTimes()
{
    GridTexts g = texts();
    zv::recomputeTimes(g);
    setTexts(g);
}

void WeekGrid::loadDay(int weekday)
{
    setTexts(zv::loadDay(day_.editorTable(), weekday));
}

void WeekGrid::onDayClicked(int weekday)
{
    storeDay(day_.editorTable(), shownDay(), texts());
    shownDay_ = weekday;
    // Also for a button that does not check it: the copy-day menu copies into the checked day,
    // which must be the day shown.
    dayButtons[weekday]->setChecked(true);
    loadDay(weekday);
}

void WeekGrid::copyDayFrom(int num)
{
    // The checked day is always the day shown.
    const int k = shownDay();
    copyDay(day_.editorTable(), num, k);
    loadDay(k);
}

void WeekGrid::onCopyDayClicked()
{
    copyDayMenu->popup(copyDayButton->mapToGlobal(QPoint(10, -130)));
}

void WeekGrid::onClipboardClicked()
{
    QStringList labels;
    for (int i = 1; i <= kRows; ++i)
        labels << rowLabels[i]->text();
    const QList<QStringList> table = dayTable(labels, texts());
    auto *mime = new QMimeData;
    const QByteArray rtf = rtfBytes(table);
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    mime->setText(plainText(table));
    QApplication::clipboard()->setMimeData(mime);
}

void WeekGrid::renumberRows()
{
    const QStringList l = zv::lessonNumbers(day_.appliedSettings().zeroLesson ? 1 : 0);
    for (int i = 1; i <= kRows; ++i) {
        rowLabels[i]->setText(l[i - 1]);
        rowLabels[i]->setAccessibleName(QStringLiteral("Урок ") + l[i - 1]);
    }
}

void WeekGrid::resetBoxes()
{
    setTexts(GridTexts());
}

void WeekGrid::setEditable(bool local)
{
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kFieldsPerDay; ++j)
            boxes[i][j]->setEnabled(local && j != kEndH && j != kEndM);
    copyDayButton->setEnabled(local);
    saveSchemeButton->setEnabled(local);
    resetBoxes();
}

bool WeekGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button released over a selector shows its day; the left one also clicks it.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *b = qobject_cast<QRadioButton *>(watched);
        if (b && me->button() != Qt::LeftButton && b->rect().contains(me->position().toPoint()))
            onDayClicked(b->property("hint").toInt());
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace zv
