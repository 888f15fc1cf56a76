// What the settings window shows of a date: its calendar mark and its line, for each kind of day
// as the files decide it.
#include "core/daypreview.h"

#include <QtTest>

using namespace zv;

Q_DECLARE_METATYPE(zv::DayMark)

class TstDayPreview : public QObject {
    Q_OBJECT
private slots:
    // The dates are looked up among the entries and the days-off period that eachKindOfDay builds,
    // so a new row may need a new entry there.
    void eachKindOfDay_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("text");
        QTest::newRow("a usual Friday") << "18.12.2026" << int(DayMark::None) << "пт 18.12.2026: Основное, пятница";
        QTest::newRow("another scheme") << "23.12.2026" << int(DayMark::Special)
                                        << "ср 23.12.2026: Сокращённая, среда — Предпраздничный день";
        // The date keeps its own weekday, Saturday, while the lessons named are those of Friday.
        QTest::newRow("Saturday as Friday") << "26.12.2026" << int(DayMark::Special)
                                            << "сб 26.12.2026: Основное, пятница — Рабочая суббота";
        QTest::newRow("quiet") << "22.12.2026" << int(DayMark::Quiet) << "вт 22.12.2026: Основное, вторник, тихо — Экзамен";
        // This entry has no text of its own, so nothing follows "без звонков"; the row below gets
        // a stock reason from the period instead.
        QTest::newRow("no bells by osobye.ini") << "21.12.2026" << int(DayMark::NoBells) << "пн 21.12.2026: без звонков";
        QTest::newRow("kanikuly.ini without a text") << "29.12.2026" << int(DayMark::NoBells)
                                                     << "вт 29.12.2026: без звонков — день без звонков";
        // The date lies inside the period 28.12.2026 to 10.01.2027, yet its own entry wins over
        // the period.
        QTest::newRow("as usual inside kanikuly") << "30.12.2026" << int(DayMark::Special)
                                                  << "ср 30.12.2026: Основное, среда — Дежурный день";
        // "Нет такой" is missing from the scheme names given to ringingOn, so the entry has no
        // effect: no mark and the usual Thursday.
        QTest::newRow("a scheme not in the list rings as usual") << "24.12.2026" << int(DayMark::None)
                                                                 << "чт 24.12.2026: Основное, четверг";
    }
    void eachKindOfDay()
    {
        QFETCH(QString, date);
        QFETCH(int, mark);
        QFETCH(QString, text);
        QList<SpecialDay> entries;
        for (const char *line : {"23.12.2026 | схема Сокращённая | Предпраздничный день", "26.12.2026 | как пятница | Рабочая суббота",
                                 "22.12.2026 | тихо | Экзамен", "21.12.2026 | без звонков", "30.12.2026 | как обычно | Дежурный день",
                                 "24.12.2026 | схема Нет такой"}) {
            // A line that fails to parse stops the test here with that line as the message;
            // otherwise its date would quietly be judged as a usual day.
            const std::optional<SpecialDay> e = parseSpecialDayLine(QString::fromUtf8(line));
            QVERIFY2(e, line);
            entries << *e;
        }
        // The empty text makes the row for 29.12.2026 fall back to the stock reason.
        const QList<DayOffPeriod> daysOff{{QDate(2026, 12, 28), QDate(2027, 1, 10), {}}};
        const QDate d = QDate::fromString(date, "dd.MM.yyyy");
        DayRinging r = ringingOn(d, entries, {"Основное", "Сокращённая"}, daysOff);
        // As the school day gives it: the scheme in use where the week's scheme rings.
        if (r.kind != DayKind::Scheme && r.kind != DayKind::NoBells)
            r.scheme = "Основное";
        QCOMPARE(int(dayMark(r)), mark);
        QCOMPARE(dayRingingText(d, r), text);
    }

    void todaysChoiceSaysSo()
    {
        const QDate d(2026, 12, 18);
        // The choice covers just the day asked about, and its reason names the menu instead of a
        // file.
        DayRinging r = chosenRinging({d, d, DayKind::Quiet, {}, 0, {}}, d);
        // Filled in by hand, as in eachKindOfDay: the summary starts with the scheme's name, which
        // the choice does not hold.
        r.scheme = "Основное";
        QCOMPARE(dayMark(r), DayMark::Quiet);
        QCOMPARE(ringingReason(r), QString("выбрано в меню «Сегодня»"));
        QCOMPARE(ringingSummary(r), QString("Основное, пятница, тихо"));
    }
};

QTEST_MAIN(TstDayPreview)
#include "tst_daypreview.moc"
