// How each kind of problem reaches the user: none of them waits for an answer.
#include "ui/common/problempresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

using namespace zv;

namespace {
QList<QMessageBox *> shownBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}
void closeBoxes()
{
    for (QMessageBox *box : shownBoxes())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TstProblemPresenter : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { closeBoxes(); }

    void eachKindItsWay_data()
    {
        QTest::addColumn<Problem::Kind>("kind");
        QTest::addColumn<bool>("takesFocus");   // a notice on every classroom must not steal the keyboard
        QTest::newRow("message") << Problem::Kind::Message << true;
        QTest::newRow("notice") << Problem::Kind::Notice << false;
        QTest::newRow("server trouble without a tray") << Problem::Kind::Server << false;
    }
    void eachKindItsWay()
    {
        QFETCH(Problem::Kind, kind);
        QFETCH(bool, takesFocus);
        ProblemPresenter presenter([](const QString &, const QString &) { return false; });
        presenter.present({kind, "Файл не прочитан", "local/spisok.ini"});
        const QList<QMessageBox *> boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0]->text(), QString("Файл не прочитан"));
        QVERIFY(!boxes[0]->isModal());   // the bells never wait behind it
        QCOMPARE(!boxes[0]->testAttribute(Qt::WA_ShowWithoutActivating), takesFocus);
    }

    // One notice a place: a server trouble told again replaces its box instead of piling up.
    void serverTroublesReplaceTheirPlace()
    {
        ProblemPresenter presenter([](const QString &, const QString &) { return false; });
        presenter.present({Problem::Kind::Server, "Сервер недоступен", "сервер: 5"});
        presenter.present({Problem::Kind::Server, "Сервер недоступен снова", "сервер: 5"});
        presenter.present({Problem::Kind::Server, "Нет доступа", "сервер: 2"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList texts;
        for (QMessageBox *box : shownBoxes())
            texts << box->text();
        texts.sort();
        QCOMPARE(texts, QStringList({"Нет доступа", "Сервер недоступен снова"}));
    }

    // Where the tray shows notes, a server trouble goes there and no box opens.
    void serverTroubleToTheTray()
    {
        QStringList notes;
        ProblemPresenter presenter([&](const QString &title, const QString &text) {
            notes << title + ": " + text;
            return true;
        });
        presenter.present({Problem::Kind::Server, "Сервер недоступен", "сервер: 5"});
        QCOMPARE(notes, QStringList{"Кварелла: Сервер недоступен"});
        QVERIFY(shownBoxes().isEmpty());
    }
};

QTEST_MAIN(TstProblemPresenter)
#include "tst_problempresenter.moc"
