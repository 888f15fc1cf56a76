// A classroom's report: its lines survive the trip, hostile values arrive harmless and capped,
// the journal's last bell is found, and the server's judgement colours the row as the office expects.
#include "core/settingsfile.h"
#include "core/statusreport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

// QTest::addColumn and QFETCH carry values by meta type, which lets the judgement rows hold whole
// reports.
Q_DECLARE_METATYPE(zv::StatusReport)

namespace {
// Fixed at UTC+3, so the expected times do not depend on the clock or zone of the machine running
// the tests.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0), QTimeZone(3 * 3600));

// The starting point that tests copy and then alter. It runs on a stored copy and carries a clock
// warning, so it is not a report in good order until judgement_data() clears both.
StatusReport fullReport()
{
    StatusReport r;
    r.name = QStringLiteral("Кабинет 12");
    r.version = QStringLiteral("1.0.5");
    r.serverSource = true;
    r.onStoredCopy = true;
    r.copyAgeSeconds = 3600;
    r.scheme = QStringLiteral("Первая смена");
    r.dayKind = QStringLiteral("обычный");
    // Rung at 09:45, 900 s before kNow. expectedBell names the same moment, so this bell counts as
    // the expected one.
    r.lastBell = JournalEntry{kNow.addSecs(-900), {}, QStringLiteral("begin"), {}, QStringLiteral("звучит"), 25};
    r.expectedBell = kNow.addSecs(-900);
    r.audioOutput = QStringLiteral("Встроенное аудио");
    r.clockWarning = QStringLiteral("Часы компьютера не синхронизированы.");
    r.clockOffsetMs = -1234;
    // A bare line break would end the field in the encoded body, so this value comes back whole
    // only if the break is escaped.
    r.trouble = QStringLiteral("Сервер недоступен.\nЗвонки идут по уже загруженному расписанию.");
    r.troubleAt = kNow.addSecs(-60);
    r.intervalSeconds = 1500;
    return r;
}
} // namespace

class TstStatusReport : public QObject {
    Q_OBJECT
private slots:
    void survivesTheTrip()
    {
        const StatusReport r = fullReport();
        const QByteArray body = encodeStatusReport(r);
        QVERIFY(body.size() <= kMaxReportBytes);
        QVERIFY2(body.contains("name=Кабинет 12\n"), body.constData());
        const std::optional<StatusReport> back = parseStatusReport(body);
        QVERIFY(back);
        // QDateTime treats the same instant in two zones as equal, so this check alone would
        // accept a time converted to UTC; the offset needs the check after it.
        QCOMPARE(back->lastBell->when, r.lastBell->when);
        QCOMPARE(back->lastBell->when.offsetFromUtc(), 3 * 3600);   // the classroom's own time is kept
        QCOMPARE(*back, r);
        // An older classroom sends fewer fields: what is missing stays unknown.
        const auto old = parseStatusReport("name=Старый\n");
        // An interval of 0 means not told, and judgeStatus() then counts with
        // kDefaultReportInterval.
        QVERIFY(old && !old->lastBell && !old->audioOutput && !old->clockOffsetMs && old->intervalSeconds == 0);
    }

    // An empty expected name marks a body that must be refused. In the other rows both values must
    // come back exactly as written here.
    void hostileValues_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("scheme");
        // Markup is kept as plain text. The scheme also holds further equals signs, so a line is
        // split at its first one.
        QTest::newRow("html") << QByteArray("name=<script>alert(1)</script>\nscheme=<img src=x onerror=alert(2)>\n")
                              << "<script>alert(1)</script>" << "<img src=x onerror=alert(2)>";
        // Control bytes are dropped, a tab becomes a space, and the carriage return before the
        // line end leaves nothing behind.
        QTest::newRow("control bytes") << QByteArray("name=a\x01\x1b[31mb\x7f\nscheme=x\ty\r\n") << "a[31mb" << "x y";
        // In the body the name holds a backslash and an n, which decode to a line break and then
        // become a space. The scheme holds two backslashes and an n: the pair decodes to one
        // backslash, so the n stays a letter.
        QTest::newRow("escaped line breaks in one-line fields") << QByteArray("name=a\\nb\nscheme=c\\\\n\n") << "a b" << "c\\n";
        // Nothing of the name is left after decoding, so the report is refused and the scheme
        // column is not compared.
        QTest::newRow("invalid utf-8") << QByteArray("name=\xff\xfe\xd0\nscheme=\xc3\x28\n") << "" << "(";
        QTest::newRow("duplicate key: the last wins") << QByteArray("name=a\nname=b\nscheme=1\nscheme=2\n") << "b" << "2";
        // Lines that give no known field are skipped; they do not cause the report to be refused.
        QTest::newRow("no equals, unknown key, empty key")
            << QByteArray("garbage\nname=c\n=x\nhome=/root\nscheme=s\n") << "c" << "s";
        // An overlong value is cut to its own limit, and the name's limit is separate from the one
        // for other values.
        QTest::newRow("huge name") << "name=" + QByteArray(3000, 'n') + "\nscheme=s\n" << QString(kMaxComputerName, 'n') << "s";
        QTest::newRow("huge scheme") << "name=n\nscheme=" + QByteArray(3000, 's') + "\n" << "n" << QString(kMaxReportValue, 's');
    }
    void hostileValues()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(QString, scheme);
        const std::optional<StatusReport> r = parseStatusReport(body);
        if (name.isEmpty()) {
            QVERIFY(!r);
            return;
        }
        QVERIFY(r);
        QCOMPARE(r->name, name);
        QCOMPARE(r->scheme, scheme);
        // What the server keeps, encoded again, reads back the same and stays within the cap.
        const QByteArray again = encodeStatusReport(*r);
        QVERIFY(again.size() <= kMaxReportBytes);
        QCOMPARE(*parseStatusReport(again), *r);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no name") << QByteArray("scheme=x\n");
        // The name is not empty in the body, but dropping the control byte and trimming the blanks
        // leaves nothing.
        QTest::newRow("blank name") << QByteArray("name=  \x01 \n");
        // The name is valid and the body is 15 bytes over the cap, so size is the reason to
        // refuse. The body is not cut to fit.
        QTest::newRow("over the cap") << "name=a\ntrouble=" + QByteArray(kMaxReportBytes, 'x');
    }
    void refusals()
    {
        QFETCH(QByteArray, body);
        QString why;
        QVERIFY(!parseStatusReport(body, &why));
        QVERIFY(!why.isEmpty());
    }

    // Fields that do not fit are cut, the trouble first, never inside a character or an escape.
    void encodingKeepsTheCap_data()
    {
        QTest::addColumn<QString>("trouble");
        // Two bytes a letter in UTF-8: 5000 letters make 10000 bytes, so counting characters would
        // misjudge the size.
        QTest::newRow("cyrillic") << QString(5000, QChar(0x416));
        // Escaping doubles a backslash, so a cut at an odd place would leave half an escape at the
        // end.
        QTest::newRow("backslashes") << QString(5000, QLatin1Char('\\'));
        QTest::newRow("line breaks") << QStringLiteral("ж\n").repeated(3000);
        // One bell is two QChars and four UTF-8 bytes, so a cut by QChar could split a surrogate
        // pair.
        QTest::newRow("emoji") << QStringLiteral("🔔").repeated(3000);
    }
    void encodingKeepsTheCap()
    {
        QFETCH(QString, trouble);
        StatusReport r = fullReport();
        r.trouble = trouble;
        // A second overlong field competes for room. It must still come back up to
        // kMaxReportValue, so the trouble is what gives way.
        r.scheme = QString(3000, QChar(0x44F));
        const QByteArray body = encodeStatusReport(r);
        QVERIFY2(body.size() <= kMaxReportBytes, QByteArray::number(body.size()));
        // fromUtf8() puts a replacement character where a sequence is broken, and that encodes to
        // other bytes, so a character cut in half fails here.
        QVERIFY(QString::fromUtf8(body).toUtf8() == body);   // whole characters only
        const std::optional<StatusReport> back = parseStatusReport(body);
        QVERIFY(back);
        QCOMPARE(back->name, r.name);
        QCOMPARE(back->scheme, r.scheme.left(kMaxReportValue));
        QVERIFY(!back->trouble.isEmpty());
        QVERIFY(trouble.startsWith(back->trouble.left(20)));
    }

    // The journal's last bell line, read from real month files as Journal writes them.
    void lastBellFromTheJournal()
    {
        QTemporaryDir dir;
        const Journal journal(dir.path());
        // The first morning of a month, so the last bell has to be looked for in the previous
        // month's file.
        const QDateTime now(QDate(2026, 12, 1), QTime(8, 30));
        QVERIFY(!lastJournalBell(journal, now));
        // November's last bell, then December's first lines are no bells.
        QCOMPARE(journal.append({QDateTime(QDate(2026, 11, 30), QTime(14, 0)), "Смена", "end", "/x/end.mp3", "звучит", 31}), QString());
        // Later than November's bell but of a kind that is no bell, so the search must pass over
        // it and go back a month.
        QCOMPARE(journal.append({now.addSecs(-600), "Смена", "часы", {}, "Часы переведены", {}}), QString());
        std::optional<JournalEntry> e = lastJournalBell(journal, now);
        QVERIFY(e);
        QCOMPARE(e->kind, QString("end"));
        QCOMPARE(e->onsetMs, std::optional<int>(31));
        QCOMPARE(e->when, QDateTime(QDate(2026, 11, 30), QTime(14, 0)));
        // A long month: only the tail is read, and its last bell is found.
        for (int i = 0; i < 3000; ++i)
            journal.append({now.addSecs(i - 5000), "Смена", "peremena", "/x/p.mp3", "звучит", i});
        // The journal separates its columns with tabs. A tab inside the scheme name must not shift
        // the kind and outcome read back below.
        QCOMPARE(journal.append({now, "Смена\tс табуляцией", "begin", {}, "не слышно: громкость оповещения 0", {}}), QString());
        e = lastJournalBell(journal, now);
        QVERIFY(e);
        QCOMPARE(e->kind, QString("begin"));
        QCOMPARE(e->outcome, QString("не слышно: громкость оповещения 0"));
        // The lines before this one have an onset, so a value carried over from them would show.
        QVERIFY(!e->onsetMs);
    }

    void judgement_data()
    {
        QTest::addColumn<StatusReport>("report");
        QTest::addColumn<int>("silentSeconds");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("reason");
        // The base of the rows: in good order, with an offset inside the allowed 2 s. Rows change
        // a copy of it, so the verdict comes from that change.
        StatusReport ok = fullReport();
        ok.onStoredCopy = false;
        ok.clockWarning.clear();
        ok.clockOffsetMs = 1500;
        const int Ok = int(StatusVerdict::State::Ok), Warning = int(StatusVerdict::State::Warning),
                  Alarm = int(StatusVerdict::State::Alarm);
        QTest::newRow("in order") << ok << 60 << Ok << "";
        // Two intervals are 3000 s. Exactly that long is still in order, and the next row, at 3001
        // s, raises the alarm and tells 50 whole minutes.
        QTest::newRow("heard within two intervals") << ok << 2 * 1500 << Ok << "";
        QTest::newRow("quiet for two intervals") << ok << 2 * 1500 + 1 << Alarm << "нет отчетов 50 мин.";
        StatusReport older = ok;
        older.intervalSeconds = 0;
        QTest::newRow("no interval: the default") << older << 2 * kDefaultReportInterval + 60 << Alarm << "нет отчетов";
        StatusReport missing = ok;
        // Expected 45 minutes after the last bell, 10:30 against 09:45, so the bell that rang
        // cannot stand for it.
        missing.expectedBell = ok.lastBell->when.addSecs(2700);
        QTest::newRow("expected bell missing") << missing << 60 << Alarm << "не прозвучал звонок";
        StatusReport none = ok;
        none.lastBell.reset();
        QTest::newRow("expected bell, no bell at all") << none << 60 << Alarm << "не прозвучал звонок";
        StatusReport quiet = ok;
        quiet.lastBell->outcome = "не слышно: громкость оповещения 0";
        QTest::newRow("not heard") << quiet << 60 << Alarm << "звонок: не слышно";
        StatusReport stopped = ok;
        // The outcome's wording sets the state: a bell stopped by hand is in order, an unheard one
        // is an alarm, and a quiet day or a drill gives a warning.
        stopped.lastBell->outcome = "остановлен вручную";
        QTest::newRow("stopped by hand") << stopped << 60 << Ok << "";
        StatusReport quietDay = ok;
        quietDay.lastBell->outcome = "не звучит: тихий день (Экзамен)";
        QTest::newRow("a quiet day's bell") << quietDay << 60 << Warning << "тихий день";
        StatusReport held = ok;
        held.lastBell->outcome = "задержан: тревога";
        QTest::newRow("a bell held by a drill") << held << 60 << Warning << "задержан: тревога";
        StatusReport noOutput = ok;
        // The optional now holds an empty string, which means the classroom reported no output.
        // The reset() further down means it said nothing, and that raises no alarm.
        noOutput.audioOutput = QString();
        QTest::newRow("no sound output") << noOutput << 60 << Alarm << "нет звукового выхода";
        StatusReport unknownOutput = ok;
        unknownOutput.audioOutput.reset();
        QTest::newRow("sound output not told") << unknownOutput << 60 << Ok << "";
        // Just past the limit on either side. A positive offset means the classroom's clock is
        // fast, a negative one that it is slow.
        for (const qint64 off : {2001LL, -2001LL}) {
            StatusReport clock = ok;
            clock.clockOffsetMs = off;
            QTest::addRow("clock %lld ms off", off) << clock << 60 << Alarm << (off > 0 ? "часы спешат" : "часы отстают");
        }
        StatusReport exact = ok;
        exact.clockOffsetMs = -2000;
        QTest::newRow("clock 2 s off") << exact << 60 << Ok << "";
        StatusReport warned = ok;
        warned.clockWarning = "Часы компьютера не синхронизированы.";
        QTest::newRow("clock warning") << warned << 60 << Warning << "не синхронизированы";
        StatusReport copy = ok;
        copy.onStoredCopy = true;
        QTest::newRow("stored copy") << copy << 60 << Warning << "сохраненной копии";
    }
    void judgement()
    {
        QFETCH(StatusReport, report);
        QFETCH(int, silentSeconds);
        QFETCH(int, state);
        QFETCH(QString, reason);
        const StatusVerdict v = judgeStatus(report, kNow.addSecs(-silentSeconds), kNow);
        QCOMPARE(int(v.state), state);
        // An empty reason demands an empty list. Otherwise the first reason must contain the text,
        // and value(0) yields an empty string for an empty list, so the check fails without
        // reading out of range.
        if (reason.isEmpty())
            QVERIFY2(v.reasons.isEmpty(), qPrintable(v.reasons.join("; ")));
        else
            QVERIFY2(v.reasons.value(0).contains(reason), qPrintable(v.reasons.join("; ")));
    }
};

QTEST_GUILESS_MAIN(TstStatusReport)
#include "tst_statusreport.moc"
