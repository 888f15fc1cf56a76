/*
 * Shows the lesson times of one weekday as a grid of combo boxes that stay open as editors over
 * the school day's model. A pick travels from the box through the delegate into the model, and
 * changed model data comes back through the delegate into the boxes. The day is chosen with radio
 * buttons or by an undo in the model, and the model's shown day and the checked button are kept
 * the same. Rows and fields count from 1 in the labels, names and texts() but from 0 in the
 * model's indexes.
 */
#include "ui/settings/weekgrid.h"

#include "core/rtftable.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace zv {

namespace {
// Copy-day: two sheets, one over the other. Clipboard: a board with its clip.
QIcon buttonPicture(bool clipboard)
{
    // Drawn in code on a transparent 18 by 18 canvas, so the icons need no image files. What is
    // drawn later covers what came before, so the order of the shapes matters.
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


// Every cell is an open drop-down list of its entries; a user's pick goes to the model, which
// recomputes the day.
class BoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Called once for each cell when the constructor opens the persistent editors. The const_cast
    // is there because this method is const while emitting commitData is not.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        box->setAccessibleName(WeekGrid::boxName(index.row() + 1, index.column() + 1));
        // A user's pick, never a selection made here.
        connect(box, &QComboBox::activated, this, [self = const_cast<BoxDelegate *>(this), box] { emit self->commitData(box); });
        return box;
    }
    // The view calls this when a cell's data changes. Setting the index in code does not raise
    // activated, so showing a value never writes it back to the model.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // A text that is no entry is shown as an extra one, which goes again with the next text.
        const QStringList entries = index.data(WeekGridModel::EntriesRole).toStringList();
        QStringList items;
        for (int k = 0; k < box->count(); ++k)
            items << box->itemText(k);
        // The list is rebuilt only when the entries differ, which spares the usual case of a new
        // value among the same entries.
        if (items != entries) {
            box->clear();
            box->addItems(entries);
        }
        // A text missing from the entries gives index -1, and the box shows nothing chosen.
        box->setCurrentIndex(entries.indexOf(index.data().toString()));
        // The model's flag decides whether the box can be used. It is read only here, so a change
        // of the flag shows once the view hears that the cell's data changed.
        box->setEnabled(index.flags().testFlag(Qt::ItemIsEditable));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Takes 5 pixels off each side: a cell of 60 leaves a box of 50, with 10 between
        // neighbours.
        editor->setGeometry(option.rect.adjusted(kGap / 2, 0, -kGap / 2, 0));
    }
    // The boxes cover the cells; nothing is drawn under them.
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
    // The boxes are plain drop-down lists: the keyboard moves between them as between any controls,
    // and only a pick changes a cell.
    bool eventFilter(QObject *, QEvent *) override { return false; }

    static constexpr int kBoxWidth = 50;
    static constexpr int kGap = 10;
};

} // namespace

WeekGrid::WeekGrid(SchoolDay &day, QWidget *parent)
    : QGroupBox(QStringLiteral("Время"), parent), day_(day), model_(day.weekGrid())
{
    setAccessibleName(title());
    boxesView = new QTableView(this);
    boxesView->setAccessibleName(QStringLiteral("Уроки дня"));
    boxesView->setModel(&model_);
    // The view does not take ownership of a delegate set on it; the parent given here is what
    // deletes it.
    boxesView->setItemDelegate(new BoxDelegate(boxesView));
    boxesView->horizontalHeader()->hide();
    boxesView->verticalHeader()->hide();
    boxesView->setCornerButtonEnabled(false);
    boxesView->setShowGrid(false);
    boxesView->setFrameShape(QFrame::NoFrame);
    boxesView->setSelectionMode(QAbstractItemView::NoSelection);
    // The editors are opened in code below, so no click or key has to start editing. Tab
    // navigation and focus are turned off for the view itself so that the keyboard goes to the
    // boxes.
    boxesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    boxesView->setTabKeyNavigation(false);
    boxesView->setFocusPolicy(Qt::NoFocus);
    boxesView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    boxesView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    boxesView->viewport()->setAutoFillBackground(false);
    // Must come after the model and the delegate are set, since they supply the cells and create
    // the boxes, and before the row height is measured on the box of the first cell.
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < kFieldsPerDay; ++j)
            boxesView->openPersistentEditor(model_.index(i, j));
    // A row is as high as a box in the window's font.
    const int rowHeight = boxesView->indexWidget(model_.index(0, 0))->sizeHint().height();
    const int columnWidth = BoxDelegate::kBoxWidth + BoxDelegate::kGap;
    for (QHeaderView *h : {boxesView->horizontalHeader(), boxesView->verticalHeader()}) {
        // Without this the style's own minimum section size could make a row higher than its box.
        h->setMinimumSectionSize(0);
        h->setSectionResizeMode(QHeaderView::Fixed);
    }
    boxesView->horizontalHeader()->setDefaultSectionSize(columnWidth);
    boxesView->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Exactly the size of all cells together, which is why the scroll bars can be off without
    // hiding any cell.
    boxesView->setFixedSize(kFieldsPerDay * columnWidth, kRows * rowHeight);

    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(0, 22);
    // The column passed in is also the field number, because the view starts at layout column 1
    // and column 0 holds the row labels.
    const auto heading = [this, grid](const char *text, int row, int column, int span) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setAlignment(Qt::AlignCenter);
        grid->addWidget(l, row, column, 1, span);
    };
    heading("Начало", 0, 1, 2);
    heading("Окончание", 0, 3, 2);
    heading("Длит.", 0, 5, 1);
    heading("Перемена", 0, 6, 1);
    heading("час.", 1, 1, 1);
    heading("мин.", 1, 2, 1);
    heading("час.", 1, 3, 1);
    heading("мин.", 1, 4, 1);
    // Two heading rows come first, so label i sits in layout row i + 1, and the view below starts
    // in row 2 beside label 1. Equal row heights and zero spacing keep the labels level with the
    // boxes.
    for (int i = 1; i <= kRows; ++i) {
        rowLabels[i] = new QLabel(this);
        rowLabels[i]->setObjectName(QStringLiteral("row%1").arg(i));   // its name follows the numbering
        rowLabels[i]->setFixedHeight(rowHeight);
        grid->addWidget(rowLabels[i], i + 1, 0);
    }
    grid->addWidget(boxesView, 2, 1, kRows, kFieldsPerDay);
    showRowNumbers();
    connect(&model_, &QAbstractItemModel::headerDataChanged, this, &WeekGrid::showRowNumbers);

    auto *selectors = new QHBoxLayout;
    selectors->setSpacing(0);
    selectors->setContentsMargins(32, 18, 0, 0);
    for (int d = 1; d <= kDays; ++d) {
        auto *b = new QRadioButton(this);
        // Read back in eventFilter() to tell which day a button stands for.
        b->setProperty("hint", d);
        b->setAccessibleName(weekdayPlain(d));
        b->installEventFilter(this);
        // The keyboard's choice as well as any mouse button's.
        connect(b, &QRadioButton::clicked, this, [this, d] { showDay(d); });
        dayButtons[d] = b;
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(b);
        column->addWidget(new QLabel(weekdayShort(d), this));
        selectors->addLayout(column);
        // Fills up to a pitch of 42 pixels: after a button 16 wide come 26 more. The selectors
        // then keep their distance whatever size the style gives a radio button.
        selectors->addSpacing(42 - b->sizeHint().width());
    }
    selectors->addStretch();
    grid->addLayout(selectors, kRows + 2, 0, 1, kFieldsPerDay + 1);

    const int weekday = QDate::currentDate().dayOfWeek();
    todayLabel = new QLabel(QStringLiteral("сегодня ") + weekdayName(weekday));
    todayLabel->setObjectName(QStringLiteral("today"));   // its accessible name is its text

    copyDayMenu = new QMenu(this);
    copyDayMenu->setAccessibleName(QStringLiteral("Копировать день"));
    // A disabled action serves as the menu's heading. Its text names the day copied into, so it is
    // set each time the menu is about to open.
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
        // The menu picks the day to copy from; the day shown is the one that receives the copy.
        connect(copyDayActions[d], &QAction::triggered, this, [this, d] { model_.copyDayFrom(d); });
    }

    saveSchemeButton = new QPushButton(QStringLiteral("Сохранить"), this);
    saveSchemeButton->setAccessibleName(QStringLiteral("Сохранить расписание"));
    saveSchemeButton->setFixedSize(104, 28);
    connect(saveSchemeButton, &QPushButton::clicked, this, &WeekGrid::saveClicked);
    copyDayButton = new QToolButton(this);
    copyDayButton->setIcon(buttonPicture(false));
    copyDayButton->setToolTip(QStringLiteral("Копировать день"));
    copyDayButton->setAccessibleName(QStringLiteral("Копировать день"));
    copyDayButton->setFixedSize(28, 28);
    connect(copyDayButton, &QToolButton::clicked, this, &WeekGrid::onCopyDayClicked);
    clipboardButton = new QToolButton(this);
    clipboardButton->setIcon(buttonPicture(true));
    clipboardButton->setToolTip(QStringLiteral("Копировать в буфер обмена"));
    clipboardButton->setAccessibleName(QStringLiteral("Копировать в буфер обмена"));
    clipboardButton->setFixedSize(28, 28);
    connect(clipboardButton, &QToolButton::clicked, this, &WeekGrid::onClipboardClicked);

    auto *copyRow = new QHBoxLayout;
    copyRow->addWidget(clipboardButton);
    copyRow->addStretch();
    copyRow->addWidget(copyDayButton);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addLayout(copyRow);
    buttons->addSpacing(8);
    buttons->addWidget(saveSchemeButton);
    buttons->addSpacing(8);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 10, 4);
    outer->setSpacing(14);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    // Ties the group to the size its contents ask for, so it cannot be stretched and the
    // fixed-size grid stays aligned with its headings.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Ctrl+Z and Ctrl+Y while a box of the grid has the keyboard.
    QAction *undo = model_.undoStack()->createUndoAction(this, QStringLiteral("Отменить"));
    undo->setShortcuts(QKeySequence::Undo);
    QAction *redo = model_.undoStack()->createRedoAction(this, QStringLiteral("Повторить"));
    // Ctrl+Y where the platform's redo is only Ctrl+Shift+Z; a key bound twice would be ambiguous.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y); !redoKeys.contains(ctrlY))
        redoKeys << ctrlY;
    redo->setShortcuts(redoKeys);
    for (QAction *a : {undo, redo}) {
        // Limits the keys to the time when this group or a widget inside it has the focus. The
        // shortcut needs the action added to the widget, which the next line does.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // An undo of another day's edit shows that day.
    connect(&model_, &WeekGridModel::shownDayChanged, this, [this](int d) { dayButtons[d]->setChecked(true); });
    model_.setShownDay(weekday);
    // The handler above checks a button only when the model reports a change. If the model was
    // already on this day there may be no signal, so the button is checked here as well.
    dayButtons[model_.shownDay()]->setChecked(true);
}

// Takes numbers counted from 1; the delegate adds 1 to its indexes, so model row 2 is spoken as
// row 3.
QString WeekGrid::boxName(int row, int field)
{
    return QStringLiteral("%1, строка %2").arg(columnName(field)).arg(row);
}

// Reads what the boxes show, not the model. The cast and the unchecked pointer rely on the
// constructor having opened a combo box for each cell.
GridTexts WeekGrid::texts() const
{
    GridTexts g;
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kFieldsPerDay; ++j)
            g.at(i, j) = static_cast<QComboBox *>(boxesView->indexWidget(model_.index(i - 1, j - 1)))->currentText();
    return g;
}

// setChecked() does not raise clicked, so checking the button here does not call this method
// again.
void WeekGrid::showDay(int weekday)
{
    model_.setShownDay(weekday);
    // Also for a button that does not check it: the copy-day menu copies into the checked day,
    // which must be the day shown.
    dayButtons[weekday]->setChecked(true);
}

void WeekGrid::onCopyDayClicked()
{
    // Opens with its corner 130 pixels above the button's top edge. popup() returns at once, and
    // the chosen action is handled later by its own connection.
    copyDayMenu->popup(copyDayButton->mapToGlobal(QPoint(10, -130)));
}

void WeekGrid::onClipboardClicked()
{
    // The row numbers are taken from the labels, so the copied table has the same numbering as the
    // window.
    QStringList labels;
    for (int i = 1; i <= kRows; ++i)
        labels << rowLabels[i]->text();
    const QList<QStringList> table = dayTable(labels, model_.dayTexts());
    auto *mime = new QMimeData;
    const QByteArray rtf = rtfBytes(table);
    // The same bytes go under both names for RTF, since programs differ in which one they ask for;
    // the plain text serves those that take neither.
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    mime->setText(plainText(table));
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

// Follows the model's vertical header, which can renumber the lessons. The label's spoken name is
// set together with its text so the two cannot drift apart.
void WeekGrid::showRowNumbers()
{
    for (int i = 1; i <= kRows; ++i) {
        const QString n = model_.headerData(i - 1, Qt::Vertical).toString();
        rowLabels[i]->setText(n);
        rowLabels[i]->setAccessibleName(QStringLiteral("Урок ") + n);
    }
}

// Covers only the buttons that change or save the schedule. The boxes follow the model's flags,
// and copying to the clipboard stays possible because it changes nothing.
void WeekGrid::setEditable(bool local)
{
    copyDayButton->setEnabled(local);
    saveSchemeButton->setEnabled(local);
}

bool WeekGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button released over a selector shows its day; the left one also clicks it.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *b = qobject_cast<QRadioButton *>(watched);
        // The left button is left out because its click already calls showDay() through the
        // clicked signal. As with a click, a release outside the button does not count.
        if (b && me->button() != Qt::LeftButton && b->rect().contains(me->position().toPoint()))
            showDay(b->property("hint").toInt());
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace zv
