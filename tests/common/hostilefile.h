#pragma once
// Files that are not files, put where a program file should be: FIFOs, links to devices, huge
// files, huge lines.
#include "core/textfile.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

namespace zvtest {
enum class Hostile { Fifo, DevZero, Huge, HugeLine, LongLine };

// Puts the hostile thing at `path`.
inline void make(Hostile kind, const QString &path)
{
    QFile::remove(path);
    switch (kind) {
    case Hostile::Fifo:
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        break;
    case Hostile::DevZero:
        QVERIFY(QFile::link("/dev/zero", path));
        break;
    case Hostile::Huge: {   // 50 MB of garbage
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray chunk(1024 * 1024, 'x');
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
        f.write("0\r\n" + QByteArray(zv::kMaxLineChars + 1, ':') + "\r\n");
        break;
    }
    }
}

inline void hostileRows()
{
    QTest::addColumn<Hostile>("kind");
    QTest::newRow("FIFO") << Hostile::Fifo;
    QTest::newRow("link to /dev/zero") << Hostile::DevZero;
    QTest::newRow("50 MB file") << Hostile::Huge;
    QTest::newRow("10 MB line") << Hostile::HugeLine;
    QTest::newRow("line over the limit") << Hostile::LongLine;
}

} // namespace zvtest
