// Files that are not files: FIFOs, links to devices, huge files, huge lines. Each must be
// reported once and read as unreadable, quickly, without blocking or eating memory.
#include "common/apprig.h"
#include "core/schedule.h"
#include "core/textfile.h"
#include "core/schemelist.h"

#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace zv;

namespace {
// Each value is one way to spoil a path; make() builds it, and the tests carry the value as a data
// column.
enum class Hostile { Fifo, DevZero, Huge, HugeLine, LongLine };

// Puts the hostile thing at `path`.
void make(Hostile kind, const QString &path)
{
    // Start-up rows spoil a file the rig has already written, and neither mkfifo nor QFile::link
    // replaces an existing name.
    QFile::remove(path);
    switch (kind) {
    case Hostile::Fifo:
        // Opening a FIFO to read blocks until someone opens it to write, and no one does here. A
        // failed QVERIFY in this helper leaves only make(); the calling test still goes on.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        break;
    case Hostile::DevZero:
        // The device yields zero bytes without end and never a line break, so neither end of file
        // nor end of line would stop a plain reader.
        QVERIFY(QFile::link("/dev/zero", path));
        break;
    case Hostile::Huge: {   // 50 MB of garbage
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray chunk(1024 * 1024, 'x');
        // Written in 1 MB pieces so the test itself never holds the 50 MB in memory.
        for (int i = 0; i < 50; ++i)
            QCOMPARE(f.write(chunk), chunk.size());
        break;
    }
    case Hostile::HugeLine: {   // one 10 MB line
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(10 * 1024 * 1024, '8') + "\r\n"), 10 * 1024 * 1024 + 2);
        break;
    }
    case Hostile::LongLine: {   // small file, but a line no file of ours has
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first line is good and the second is one character over the limit, so this row also
        // shows that a good beginning does not save the file.
        f.write("0\r\n" + QByteArray(kMaxLineChars + 1, ':') + "\r\n");
        break;
    }
    }
}

void hostileRows()
{
    QTest::addColumn<Hostile>("kind");
    QTest::newRow("FIFO") << Hostile::Fifo;
    QTest::newRow("link to /dev/zero") << Hostile::DevZero;
    QTest::newRow("50 MB file") << Hostile::Huge;
    QTest::newRow("10 MB line") << Hostile::HugeLine;
    QTest::newRow("line over the limit") << Hostile::LongLine;
}
} // namespace

// The five kinds go through the plain reader and the bell table loader, then three of them through
// a whole start-up. Between these, two tests look at the limits themselves.
class TstHostileFiles : public QObject {
    Q_OBJECT
private slots:
    void readerRefuses_data() { hostileRows(); }
    void readerRefuses()
    {
        QFETCH(Hostile, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("setting.ini");
        make(kind, path);
        QElapsedTimer t;
        // Started after make(), so writing the 50 MB is not counted against the reader.
        t.start();
        const ReadResult r = readAnsiLines(path);
        // A hostile path counts as existing but not readable, which keeps it apart from a file
        // that is simply absent.
        QVERIFY(r.exists);
        QVERIFY(!r.ok);
        // No part of the content comes back, not even the good "0" line of the long-line row.
        QVERIFY(r.lines.isEmpty());
        QVERIFY2(r.error.contains(path), qPrintable(r.error));
        QVERIFY(t.elapsed() < 5000);
    }

    void regularFileAtTheLimitIsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("s.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray line = QByteArray(kMaxLineChars, 'a') + "\r\n";
        // Fills the file with lines of exactly the longest allowed length and stops before the one
        // that would pass the size cap. With a cap of 100 and lines of 30 it writes three, the
        // same as 100 / 30 in the check below.
        while (f.size() + line.size() <= kMaxFileBytes)
            f.write(line);
        f.close();
        const ReadResult r = readAnsiLines(path);
        QVERIFY(r.ok);
        QCOMPARE(r.lines.size(), int(kMaxFileBytes / line.size()));
    }

    // The bell table keeps what it had: the bells go on.
    void schemeKeepsTheBellTable_data() { hostileRows(); }
    void schemeKeepsTheBellTable()
    {
        QFETCH(Hostile, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("s.ini");
        make(kind, path);
        BellTable z;
        // A table with something in it: on an empty one, a load that cleared it would go
        // unnoticed.
        z.at(1, 1) = "8:00";
        const BellTable before = z;
        const LoadStatus st = loadBellTable(z, path);
        QVERIFY(!st.loaded);
        QVERIFY(!st.error.isEmpty());
        QCOMPARE(z, before);
    }

    void overLongSchemeNameIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("spisok.ini");
        // One character over the limit, and below it one exactly at the limit. They use different
        // letters, so the note can be matched to the refused name alone.
        const QString longName = QString(kMaxNameChars + 1, QChar(0x0430));
        const QString fitting = QString(kMaxNameChars, QChar(0x0431));
        QVERIFY(writeAnsiLines(path, {"", "", "---", "", "", "---", "Основное", longName, fitting, "Суббота"}).isEmpty());
        const SchemeListFile f = readSchemeList(path, {});
        QCOMPARE(f.names, QStringList({"Основное", fitting, "Суббота"}));
        // A refused name is dropped and told in the note, but the list still counts as read: error
        // stays empty and the names around it keep their order.
        QCOMPARE(f.refused.size(), 1);
        QVERIFY(f.refusedNote.contains(longName));
        QVERIFY(f.error.isEmpty());
    }

    // At start-up every hostile file gives one message each, and the program comes up.
    void startUpTellsOnce_data()
    {
        QTest::addColumn<Hostile>("kind");
        QTest::addColumn<QString>("file");
        for (const QString &file : {QStringLiteral("setting.ini"), QStringLiteral("local/spisok.ini"),
                                    QStringLiteral("local/Основное.ini"), QStringLiteral("local/kanikuly.ini")}) {
            QTest::addRow("FIFO as %s", qPrintable(file)) << Hostile::Fifo << file;
            QTest::addRow("/dev/zero as %s", qPrintable(file)) << Hostile::DevZero << file;
        }
        QTest::newRow("10 MB line as the list") << Hostile::HugeLine << "local/spisok.ini";
        QTest::newRow("10 MB line as the days without bells") << Hostile::HugeLine << "local/kanikuly.ini";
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
        // After the good files, because it replaces one of them, and before start(), which reads
        // them.
        make(kind, rig.folder.file(file));
        rig.start();
        const QStringList messages = rig.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(rig.folder.file(file)), qPrintable(messages[0]));
        if (file == "local/spisok.ini") {
            // Without a readable list there is no scheme to load, so the strip says the list is
            // empty.
            QCOMPARE(rig.strip->stripText(), QString("Список звонков пуст"));
        } else {
            // The program runs on: the list is loaded and the tick is on.
            QCOMPARE(rig.shared.schemeList.stringList(), QStringList({"Основное"}));
            QVERIFY(rig.day.ringing());
        }
    }
};

QTEST_MAIN(TstHostileFiles)
#include "tst_hostilefiles.moc"
