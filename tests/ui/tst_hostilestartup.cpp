// Hostile program files at start-up: each is told once, and the program comes up.
#include "common/apprig.h"
#include "common/hostilefile.h"

#include <QtTest>

using namespace zvtest;

class TstHostileStartup : public QObject {
    Q_OBJECT
private slots:
    // At start-up every hostile file gives one message each, and the program comes up.
    void startUpTellsOnce_data()
    {
        QTest::addColumn<Hostile>("kind");
        QTest::addColumn<QString>("file");
        for (const QString &file : {QStringLiteral("setting.ini"), QStringLiteral("local/spisok.ini"),
                                    QStringLiteral("local/Основное.ini"), QStringLiteral("local/kanikuly.ini"),
                                    QStringLiteral("local/osobye.ini")}) {
            QTest::addRow("FIFO as %s", qPrintable(file)) << Hostile::Fifo << file;
            QTest::addRow("/dev/zero as %s", qPrintable(file)) << Hostile::DevZero << file;
        }
        QTest::newRow("10 MB line as the list") << Hostile::HugeLine << "local/spisok.ini";
        QTest::newRow("10 MB line as the days without bells") << Hostile::HugeLine << "local/kanikuly.ini";
        QTest::newRow("10 MB line as the special days") << Hostile::HugeLine << "local/osobye.ini";
    }
    void startUpTellsOnce()
    {
        QFETCH(Hostile, kind);
        QFETCH(QString, file);
        zvtest::AppRig rig;
        rig.folder.scheme("Основное", {"8:00-8:45"});
        rig.folder.list({"Основное"});
        if (file != "setting.ini")
            rig.settings(zvtest::localSettings());
        make(kind, rig.folder.file(file));
        rig.start();
        const QStringList messages = rig.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(rig.folder.file(file)), qPrintable(messages[0]));
        if (file == "local/spisok.ini") {
            QCOMPARE(rig.strip->stripText(), QString("Список звонков пуст"));
        } else {
            // The program runs on: the list is loaded and the tick is on.
            QCOMPARE(rig.day.schemeNames(), QStringList({"Основное"}));
            QVERIFY(rig.day.ringing());
        }
    }
};

QTEST_MAIN(TstHostileStartup)
#include "tst_hostilestartup.moc"
