/*
 * Checks the file that lists the schemes: four texts and then the scheme names. Rows of raw bytes
 * go through a real file into readSchemeList(), and schemeListLines() is checked the other way by
 * the exact bytes written. The remaining tests take names alone, to see which one is selected
 * after a reload and how the list model shows them.
 */
#include "core/textfile.h"
#include "core/schemelist.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

namespace {
// Writes the bytes as given and returns the path, ready to hand to readSchemeList().
QString writeRaw(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath("spisok.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
} // namespace

class TstSchemeList : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("texts");   // the four texts
        QTest::addColumn<QStringList>("names");
        const QString a = ListTexts::defaultAfter(), b = ListTexts::defaultBefore();
        QTest::newRow("defaults for empty texts") << QByteArray("\r\n\r\n---\r\n\r\n\r\n---\r\nA\r\n") << QStringList{a, a, b, b}
                                                  << QStringList{"A"};
        QTest::newRow("texts and odd separators") << QByteArray("Всё\r\nВсё2\r\nxx\r\nЖдём\r\nЖдём2\r\n\r\nA\r\nB\r\n")
                                                  << QStringList{"Всё", "Всё2", "Ждём", "Ждём2"} << QStringList{"A", "B"};
        QByteArray twelve = "1\r\n2\r\n---\r\n3\r\n4\r\n---\r\n";
        QStringList ten;
        for (int i = 1; i <= 12; ++i) {
            twelve += QString("S%1\r\n").arg(i).toLatin1();
            if (i <= 10)
                ten << QString("S%1").arg(i);
        }
        QTest::newRow("twelve names give ten") << twelve << QStringList{"1", "2", "3", "4"} << ten;
        QByteArray blanks = "1\r\n2\r\n---\r\n3\r\n4\r\n---\r\n";
        QStringList nine;
        for (int i = 1; i <= 11; ++i) {
            // The fourth line is blank. It uses up one of the ten places but gives no name, so the
            // result is S1 to S3 and S5 to S10, and S11 falls outside.
            blanks += (i == 4 ? QByteArray() : QString("S%1").arg(i).toLatin1()) + "\r\n";
            if (i <= 10 && i != 4)
                nine << QString("S%1").arg(i);
        }
        QTest::newRow("a blank line counts as one of ten") << blanks << QStringList{"1", "2", "3", "4"} << nine;
        QTest::newRow("LF line ends") << QByteArray("1\n2\n---\n3\n4\n---\nA\nB\n") << QStringList{"1", "2", "3", "4"}
                                      << QStringList{"A", "B"};
        // Lines the file lacks count as empty, so three texts take defaults and there are no
        // names.
        QTest::newRow("short file") << QByteArray("1\r\n") << QStringList{"1", a, b, b} << QStringList{};
        QTest::newRow("case-different names are two") << QByteArray("\n\n\n\n\n\nосновное\nОсновное\n") << QStringList{a, a, b, b}
                                                      << QStringList{"основное", "Основное"};
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        // The rows hold UTF-8 and are turned into the file's one-byte encoding first. The texts p1
        // to p4 must appear in no result: once the file exists, an empty line means the default
        // and not the text passed in.
        const SchemeListFile f = readSchemeList(writeRaw(dir, toAnsi(QString::fromUtf8(bytes))), ListTexts{"p1", "p2", "p3", "p4"});
        QVERIFY(f.exists);
        QCOMPARE(QStringList({f.texts.afterLessons, f.texts.afterLessonsSpare, f.texts.beforeLessons, f.texts.beforeLessonsSpare}), texts);
        QCOMPARE(f.names, names);
    }

    void missingFileKeepsTheTexts()
    {
        QTemporaryDir dir;
        // Without a file the texts passed in are kept, which is the one case where they count.
        const SchemeListFile f = readSchemeList(dir.filePath("spisok.ini"), ListTexts{"p1", "p2", "p3", "p4"});
        QVERIFY(!f.exists);
        QCOMPARE(f.texts.afterLessons, QString("p1"));
        QVERIFY(f.names.isEmpty());
    }

    void writtenBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("spisok.ini");
        // Empty texts are written out as their defaults, while "Конец" is kept as given.
        QVERIFY(writeAnsiLines(path, schemeListLines(ListTexts{"", "Конец", "", ""}, {"Основное", "Суббота"})).isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The default texts are spelled out here and not taken from ListTexts, so a change in
        // their wording shows up as a failure.
        const QByteArray expected = toAnsi("Уроки закончились.\r\nКонец\r\n---\r\nУроки еще не начались. Ожидайте.\r\n"
                                           "Уроки еще не начались. Ожидайте.\r\n---\r\nОсновное\r\nСуббота\r\n");
        QCOMPARE(f.readAll(), expected);
    }

    void chooseAfterReload_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("schemeToReselect");
        QTest::addColumn<int>("index");
        // The answer is a position in the names; with nothing to look for, or nothing found, it is
        // 0.
        QTest::newRow("no name: first") << QStringList{"A", "B"} << "" << 0;
        QTest::newRow("named") << QStringList{"A", "B"} << "B" << 1;
        QTest::newRow("gone: first") << QStringList{"A", "B"} << "C" << 0;
        QTest::newRow("case matters") << QStringList{"A", "b"} << "B" << 0;
        // "B" stands at 0 and 2, and the later one wins.
        QTest::newRow("last of equal names") << QStringList{"B", "A", "B"} << "B" << 2;
    }
    void chooseAfterReload()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, schemeToReselect);
        QFETCH(int, index);
        QCOMPARE(chooseScheme(names, schemeToReselect), index);
    }

    void modelIsReadOnlyWithItsHeader()
    {
        SchemeListModel m;
        m.setStringList({"A"});
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Схема"));
        // A plain QStringListModel lets its items be edited, so this model has to take that flag
        // away.
        QVERIFY(!(m.flags(m.index(0)) & Qt::ItemIsEditable));
    }
};

QTEST_GUILESS_MAIN(TstSchemeList)
#include "tst_schemelist.moc"
