// Files that are not files: FIFOs, links to devices, huge files, huge lines. Each must be
// reported once and read as unreadable, quickly, without blocking or eating memory.
#include "common/hostilefile.h"
#include "core/schedule.h"
#include "core/textfile.h"
#include "core/schemelist.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace zv;
using namespace zvtest;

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
        // Started after make(), so the time spent building the file does not count against the
        // reader.
        t.start();
        const ReadResult r = readAnsiLines(path);
        QVERIFY(r.exists);
        QVERIFY(!r.ok);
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
        // The longest line allowed, so one file tests both limits. With its line end it takes
        // kMaxLineChars + 2 bytes.
        const QByteArray line = QByteArray(kMaxLineChars, 'a') + "\r\n";
        // Stops when one more whole line would pass kMaxFileBytes, so the file ends at the limit
        // or less than one line short of it.
        while (f.size() + line.size() <= kMaxFileBytes)
            f.write(line);
        f.close();
        const ReadResult r = readAnsiLines(path);
        QVERIFY(r.ok);
        // Nothing is dropped or split, and the last line end does not add an empty line.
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
        // One filled cell, so that a load which clears the table before it fails shows up in the
        // comparison.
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
        // One character too many and exactly the limit, in different letters so the two names
        // cannot be mistaken for each other.
        const QString longName = QString(kMaxNameChars + 1, QChar(0x0430));
        const QString fitting = QString(kMaxNameChars, QChar(0x0431));
        // The names follow the second "---". The refused one stands between good ones, so reading
        // must go on past it and keep the order.
        QVERIFY(writeAnsiLines(path, {"", "", "---", "", "", "---", "Основное", longName, fitting, "Суббота"}).isEmpty());
        const SchemeListFile f = readSchemeList(path, {});
        QCOMPARE(f.names, QStringList({"Основное", fitting, "Суббота"}));
        QCOMPARE(f.refused.size(), 1);
        QVERIFY(f.refusedNote.contains(longName));
        // A refused name is no failure of the file: it is told in refusedNote, and error stays
        // empty.
        QVERIFY(f.error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstHostileFiles)
#include "tst_hostilefiles.moc"
