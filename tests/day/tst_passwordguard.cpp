// The password that guards quitting and the bells: kept only as a salted hash, three wrong tries
// make it wait, a file it cannot read keeps everything guarded.
#include "common/programfolder.h"
#include "core/textfile.h"
#include "day/passwordguard.h"

#include <QtTest>

#include <sys/stat.h>

using zv::PasswordGuard;
using Verdict = PasswordGuard::Verdict;

namespace {
// Runs the password guard against a real file in a temporary folder and a clock the tests move by
// hand, so waits and expiries need no real time. The table of tries is a small script: each row's
// steps go in order to one guard, and its count of wrong tries and its open period carry over from
// step to step. The other tests look at the bytes the guard leaves on disk, or put bad contents
// there before its first question.
const QString kPassword = QStringLiteral("Звонок 2026");

// Order matters: `guard` is built from `folder` and reads `ms` through the captured `this`, so
// both are declared before it.
struct Guarded {
    zvtest::ProgramFolder folder;
    qint64 ms = 0;
    PasswordGuard guard{folder.file("password.ini"), [this] { return ms; }};
    // Empty both for a missing file and for one that cannot be opened.
    QByteArray stored() const
    {
        QFile f(folder.file("password.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
} // namespace

class TstPasswordGuard : public QObject {
    Q_OBJECT
private slots:
    // Steps: "секунды N" moves the clock on; "<typed> → <verdict>[ <seconds to wait>]" is a try;
    // "спросит" / "не спросит" is whether a guarded action must ask now.
    void tries_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("no password: nothing asks") << false << QStringList{"не спросит", "x → Open"};
        QTest::newRow("the right one") << true << QStringList{"спросит", kPassword + " → Accepted", "не спросит"};
        QTest::newRow("wrong, then right") << true << QStringList{"x → Wrong", kPassword + " → Accepted"};
        QTest::newRow("letter case counts") << true << QStringList{"звонок 2026 → Wrong"};
        // The third wrong try still answers Wrong; the wait shows from the fourth. 29 s on, 1 s is
        // left, and at exactly 30 s the password is taken.
        QTest::newRow("three wrong in a row: 30 s to wait, even for the right one")
            << true
            << QStringList{"a → Wrong", "b → Wrong", "c → Wrong", kPassword + " → Waiting 30", "секунды 29",
                           kPassword + " → Waiting 1", "секунды 1", kPassword + " → Accepted"};
        QTest::newRow("after the wait, three more") << true
            << QStringList{"a → Wrong", "b → Wrong", "c → Wrong", "секунды 30", "d → Wrong", "e → Wrong", "f → Wrong", "g → Waiting 30"};
        // Were the count not cleared by Accepted, "c" would be the third wrong try and "d" would
        // get Waiting. It also shows that a wrong text is still judged while the guard is open.
        QTest::newRow("the right one starts the count again") << true
            << QStringList{"a → Wrong", "b → Wrong", kPassword + " → Accepted", "c → Wrong", "d → Wrong", "секунды 120", kPassword + " → Accepted"};
        // The end is exclusive: at 119 s nothing asks, at 120 s it asks again.
        QTest::newRow("open for two minutes after the right one") << true
            << QStringList{kPassword + " → Accepted", "секунды 119", "не спросит", "секунды 1", "спросит"};
    }
    void tries()
    {
        QFETCH(bool, set);
        QFETCH(QStringList, steps);
        Guarded g;
        if (set) {
            QCOMPARE(g.guard.setPassword(kPassword), QString());
            // Without this step the guard could still be open from setting the password, and a
            // first "спросит" would fail.
            g.ms += PasswordGuard::kOpenSeconds * 1000;   // the one who set it is long gone
        }
        const QHash<QString, Verdict> verdicts{{"Open", Verdict::Open}, {"Accepted", Verdict::Accepted}, {"Wrong", Verdict::Wrong},
                                               {"Waiting", Verdict::Waiting}, {"Unreadable", Verdict::Unreadable}};
        for (const QString &step : std::as_const(steps)) {
            if (step.startsWith("секунды ")) {
                g.ms += step.section(' ', 1).toLongLong() * 1000;
            } else if (step == "спросит" || step == "не спросит") {
                QVERIFY2(g.guard.needsPassword() == (step == "спросит"), qPrintable(step));
            } else {
                // Split at the arrow, not at spaces, because the password itself contains one.
                const QString typed = step.section(" → ", 0, 0);
                const QStringList expected = step.section(" → ", 1).split(' ');
                const PasswordGuard::Result r = g.guard.check(typed);
                // Checked first: looking up a misspelt verdict would quietly give a default value
                // to compare with.
                QVERIFY2(verdicts.contains(expected[0]), qPrintable(step));
                QVERIFY2(r.verdict == verdicts[expected[0]], qPrintable(step + ": got " + verdicts.key(r.verdict)));
                // "Waiting 30" expects 30; a step without a number expects 0, so the other
                // verdicts must report no wait.
                QCOMPARE(r.waitSeconds, expected.value(1, "0").toInt());
            }
        }
    }

    // Only a salted slow hash is kept: never the password, and never the same line twice.
    void storedOnlyAsASaltedHash()
    {
        Guarded g;
        QCOMPARE(g.guard.setPassword(kPassword), QString());
        const QByteArray first = g.stored();
        QVERIFY2(first.startsWith("pbkdf2-sha256:100000:"), first.constData());
        QVERIFY(first.endsWith("\r\n"));
        for (const QByteArray &clear : {kPassword.toUtf8(), QByteArray("2026"), kPassword.toUtf8().toBase64()})
            QVERIFY2(!first.contains(clear), first.constData());
        QCOMPARE(g.guard.setPassword(kPassword), QString());
        QVERIFY(g.stored() != first);   // a new salt
        QVERIFY(PasswordGuard::lineMatches(g.stored(), kPassword));
        // A trailing space counts: the typed text is not trimmed before hashing.
        QVERIFY(!PasswordGuard::lineMatches(g.stored(), kPassword + " "));

        // Removing it, in the window or by deleting the file, opens everything again.
        QCOMPARE(g.guard.setPassword({}), QString());
        QVERIFY(!QFileInfo::exists(g.folder.file("password.ini")));
        QCOMPARE(g.guard.check("x").verdict, Verdict::Open);
        QCOMPARE(g.guard.setPassword(kPassword), QString());
        QVERIFY(QFile::remove(g.folder.file("password.ini")));
        QVERIFY(!g.guard.needsPassword());
    }

    // A file it cannot check keeps every guarded action guarded, and never hangs the program.
    void unreadableFileStaysGuarded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        // The explicit 1000 iterations give the rows below a known ":1000:" to replace.
        const QByteArray good = PasswordGuard::hashLine(kPassword, "0123456789abcdef", 1000);
        QTest::newRow("empty") << "file" << QByteArray();
        QTest::newRow("the password in the clear") << "file" << kPassword.toUtf8();
        QTest::newRow("another hash") << "file" << QByteArray(good).replace("pbkdf2-sha256", "md5");
        QTest::newRow("hash cut short") << "file" << good.left(good.size() - 8);
        // That is 20,000 times the 100,000 rounds of a stored password, so the number must be
        // refused before any hashing starts.
        QTest::newRow("iterations to keep a check busy for hours") << "file" << QByteArray(good).replace(":1000:", ":2000000000:");
        // The line itself is good; only the padding after it makes the file unacceptable.
        QTest::newRow("too big") << "file" << (good + QByteArray(8192, '\n'));
        QTest::newRow("a folder") << "folder" << QByteArray();
        // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
        QTest::newRow("a FIFO") << "fifo" << QByteArray();
    }
    void unreadableFileStaysGuarded()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        Guarded g;
        const QString path = g.folder.file("password.ini");
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(zv::writeFileAtomically(path, bytes).isEmpty());
        // Unlike a missing file, which means no password, one that is present but unusable must
        // still ask.
        QVERIFY(g.guard.needsPassword());
        // The right password gets the same verdict as a wrong one, so a damaged file never opens
        // the guard.
        QCOMPARE(g.guard.check(kPassword).verdict, Verdict::Unreadable);
        QCOMPARE(g.guard.check("x").verdict, Verdict::Unreadable);
    }
};

QTEST_GUILESS_MAIN(TstPasswordGuard)
#include "tst_passwordguard.moc"
