// Special days: osobye.ini's lines, the bounded note about the lines skipped, and what a date
// rings by them and by kanikuly.ini.
#include "core/specialdays.h"
#include "core/textfile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

namespace {
QDate day(const char *dmy)
{
    // The format takes two-digit days and months; a text that doesn't fit gives an invalid QDate.
    return QDate::fromString(QString::fromLatin1(dmy), "dd.MM.yyyy");
}

// A day's ringing written short, for the tables: "usual 5", "scheme Сокращённая 5 (text) osobye",
// "as 5 (text) osobye", "none (text) kanikuly", "quiet 4 osobye".
QString shortly(const DayRinging &r)
{
    // The parts come in a fixed order: kind, weekday, text, origin. A scheme day on Thursday
    // 24.12.2026 reads "scheme Сокращённая 4 (Предпраздничный день) osobye". A plain weekday adds
    // no origin, so "usual 4" is complete.
    QString s;
    switch (r.kind) {
    case DayKind::Usual: s = "usual"; break;
    case DayKind::Scheme: s = "scheme " + r.scheme; break;
    case DayKind::AsWeekday: s = "as"; break;
    case DayKind::NoBells: s = "none"; break;
    case DayKind::Quiet: s = "quiet"; break;
    }
    // The weekday runs from 1 for Monday to 7 for Sunday. For a day rung as another it is the
    // borrowed weekday, so a Saturday rung as Friday reads "as 5". A day without bells uses no
    // weekday, and none is shown.
    if (r.kind != DayKind::NoBells)
        s += " " + QString::number(r.weekday);
    if (!r.text.isEmpty())
        s += " (" + r.text + ")";
    switch (r.origin) {
    case DayOrigin::SpecialDaysFile: s += " osobye"; break;
    case DayOrigin::DaysOffFile: s += " kanikuly"; break;
    case DayOrigin::TodayChoice: s += " today"; break;
    case DayOrigin::Week: break;
    }
    return s;
}
} // namespace

class TstSpecialDays : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // One line: what it reads as (written back in the program's own spelling), or "-" for none.
    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("readAs");

        QTest::newRow("scheme with text") << "24.12.2026 | схема Сокращённая | Предпраздничный день"
                                          << "24.12.2026 | схема Сокращённая | Предпраздничный день";
        // Case is ignored in the keyword but kept in the scheme's name, because the name is later
        // looked up in the list of schemes.
        QTest::newRow("no blanks, any case") << "24.12.2026|СХЕМА Сокращённая|Предпраздничный день"
                                             << "24.12.2026 | схема Сокращённая | Предпраздничный день";
        // Blanks around a name are trimmed, while those between its words are part of it.
        QTest::newRow("scheme name with blanks") << " 24.12.2026 |  схема  Короткий день  " << "24.12.2026 | схема Короткий день";
        QTest::newRow("as weekday, any case") << "26.12.2026 | как ПЯТНИЦА | Рабочая суббота"
                                              << "26.12.2026 | как пятница | Рабочая суббота";
        QTest::newRow("every weekday") << "01.09.2026 | Как Воскресенье" << "01.09.2026 | как воскресенье";
        QTest::newRow("no bells, range") << "02.01.2027 - 08.01.2027 | без   звонков | Каникулы"
                                         << "02.01.2027-08.01.2027 | без звонков | Каникулы";
        QTest::newRow("quiet") << "27.05.2027 | тихо | Экзамен" << "27.05.2027 | тихо | Экзамен";
        QTest::newRow("as usual") << "05.01.2027 | как обычно" << "05.01.2027 | как обычно";
        // Only the first two bars divide the line; whatever follows belongs to the text, further
        // bars included.
        QTest::newRow("text holding a bar") << "27.05.2027 | тихо | ЕГЭ | математика" << "27.05.2027 | тихо | ЕГЭ | математика";
        QTest::newRow("29.02 of a leap year") << "29.02.2028 | тихо" << "29.02.2028 | тихо";
        QTest::newRow("across the new year") << "30.12.2026-02.01.2027 | как понедельник"
                                             << "30.12.2026-02.01.2027 | как понедельник";

        // 2027 has no 29 February. The whole line is refused, and the date isn't moved to 1 March.
        QTest::newRow("29.02 of a common year") << "29.02.2027 | тихо" << "-";
        // A range has to run forward; the two ends are not swapped to make it fit.
        QTest::newRow("reversed range") << "10.01.2027-31.12.2026 | тихо" << "-";
        QTest::newRow("one-digit day") << "1.09.2026 | тихо" << "-";
        QTest::newRow("unknown weekday") << "01.09.2026 | как пятничка" << "-";
        QTest::newRow("weekday missing") << "01.09.2026 | как" << "-";
        QTest::newRow("scheme name missing") << "01.09.2026 | схема " << "-";
        QTest::newRow("unknown action") << "01.09.2026 | громко" << "-";
        QTest::newRow("no action") << "01.09.2026 Праздник" << "-";
        QTest::newRow("kanikuly.ini's form") << "01.09.2026 | " << "-";
        // These are Arabic-Indic digits. Unicode counts them as digits too, but a date must be
        // written in ASCII ones.
        QTest::newRow("other digits") << "٠١.09.2026 | тихо" << "-";
    }
    void lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, readAs);
        const std::optional<SpecialDay> e = parseSpecialDayLine(line);
        // Comparing the line written back, not the single fields, checks the reader and the writer
        // in one table.
        QCOMPARE(e ? specialDayLine(*e) : QString("-"), readAs);
        if (e)
            QCOMPARE(parseSpecialDayLine(specialDayLine(*e)), e);
    }

    // A real file: written atomically in Windows-1251 with CR LF, read back, bad lines reported
    // by number, the first few only, and lines naming a scheme not in the list with them.
    void file()
    {
        const QString path = dir.filePath("osobye.ini");
        // The fields are first day, last day, kind, scheme, weekday and text. A single day has the
        // same date twice, and the weekday stays 0 unless the day rings as another. The reader
        // must fill in the same values, since whole entries are compared below.
        const QList<SpecialDay> entries{{day("24.12.2026"), day("24.12.2026"), DayKind::Scheme, "Сокращённая", 0, "Предпраздничный день"},
                                        {day("26.12.2026"), day("26.12.2026"), DayKind::AsWeekday, {}, 5, {}}};
        QCOMPARE(writeSpecialDays(path, entries), QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes are compared, not decoded text, so the encoding, the CR LF endings and the
        // missing last bar of an entry without text are all fixed here.
        QCOMPARE(f.readAll(), toAnsi("24.12.2026 | схема Сокращённая | Предпраздничный день\r\n26.12.2026 | как пятница\r\n"));
        f.close();
        SpecialDaysFile read = readSpecialDays(path, "osobye.ini");
        QVERIFY(read.exists);
        QCOMPARE(read.entries, entries);
        // The only scheme used is in the list given, so there is nothing to report.
        QCOMPARE(specialDaysNote(read, {"Сокращённая"}, "osobye.ini"), QString());

        QStringList lines{"24.12.2026 | схема Нет такой", "", "плохая строка"};
        for (int i = 0; i < 6; ++i)
            lines << QString("%1.01.2027 | как пятничка").arg(10 + i);
        lines << "01.09.2026 | тихо";
        read = specialDaysFromLines(lines);
        QCOMPARE(read.entries.size(), 2);
        // An entry keeps the number of its line in the file, so that one with an unknown scheme
        // can be reported later. Reading alone can't tell, as it doesn't get the list of schemes.
        QCOMPARE(read.entryLines, (QList<int>{1, 10}));
        QCOMPARE(read.badLines, (QList<int>{3, 4, 5, 6, 7, 8, 9}));
        const QString note = specialDaysNote(read, {"Основная"}, "osobye.ini");
        QVERIFY2(note.contains("osobye.ini") && note.contains("строки 1, 3, 4, 5, 6 и еще 3"), qPrintable(note));
        QVERIFY(note.contains("как обычно"));

        // No file: no special days, nothing to tell.
        read = readSpecialDays(dir.filePath("none.ini"));
        // A file that isn't there is told apart from one that can't be read: exists is false and
        // error stays empty.
        QVERIFY(!read.exists && read.error.isEmpty() && read.entries.isEmpty());
    }

    // Bytes from the server: stored unless not one line is an entry or the file breaks the limits.
    void refusal()
    {
        // Empty content is accepted although it holds no entry.
        QCOMPARE(specialDaysRefusal(""), QString());
        // One good line is enough for the file to be stored; the bad line beside it is left for
        // the reader to skip.
        QCOMPARE(specialDaysRefusal(toAnsi("01.09.2026 | тихо\r\nмусор\r\n")), QString());
        // A web page sent in place of the file has no line that reads as an entry, so it can't
        // replace the stored days.
        QVERIFY(!specialDaysRefusal("<html>Not here</html>\r\n").isEmpty());
        QVERIFY(!specialDaysRefusal(QByteArray(kMaxFileBytes + 1, 'x')).isEmpty());
    }

    // What a date rings, by the entries in file order, the list of schemes and kanikuly.ini.
    void resolution_data()
    {
        QTest::addColumn<QStringList>("osobye");
        QTest::addColumn<QStringList>("kanikuly");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("rings");

        const QStringList none;
        // 24.12.2026 is a Thursday, 26.12.2026 a Saturday.
        QTest::newRow("no files") << none << none << "24.12.2026" << "usual 4";
        QTest::newRow("scheme") << QStringList{"24.12.2026 | схема Сокращённая | Предпраздничный день"} << none
                                << "24.12.2026" << "scheme Сокращённая 4 (Предпраздничный день) osobye";
        // The entry covers the date, but its scheme isn't in the list, so it is passed over and
        // the week decides.
        QTest::newRow("scheme not in the list rings as usual")
            << QStringList{"24.12.2026 | схема Другая"} << none << "24.12.2026" << "usual 4";
        QTest::newRow("as weekday") << QStringList{"26.12.2026 | как пятница | Рабочая суббота"} << none
                                    << "26.12.2026" << "as 5 (Рабочая суббота) osobye";
        QTest::newRow("no bells") << QStringList{"25.12.2026 | без звонков"} << none << "25.12.2026" << "none osobye";
        QTest::newRow("quiet") << QStringList{"24.12.2026 | тихо | Экзамен"} << none << "24.12.2026" << "quiet 4 (Экзамен) osobye";
        QTest::newRow("the day after a single day") << QStringList{"24.12.2026 | тихо"} << none << "25.12.2026" << "usual 5";
        QTest::newRow("kanikuly alone") << none << QStringList{"21.12.2026-31.12.2026 Зимние каникулы"} << "24.12.2026"
                                        << "none (Зимние каникулы) kanikuly";
        // An osobye entry wins even when it only says "as usual", which lets a day inside the
        // holidays ring normally. 28.12.2026 is a Monday, hence 1.
        QTest::newRow("osobye beats kanikuly")
            << QStringList{"28.12.2026-29.12.2026 | как обычно | Отработка"} << QStringList{"21.12.2026-31.12.2026 Каникулы"}
            << "28.12.2026" << "usual 1 (Отработка) osobye";
        QTest::newRow("a bad osobye line leaves kanikuly")
            << QStringList{"28.12.2026 | как пятничка"} << QStringList{"21.12.2026-31.12.2026 Каникулы"} << "28.12.2026"
            << "none (Каникулы) kanikuly";
        // The length decides before the order: one day beats a range of five. The next row swaps
        // the two lines and must give the same result.
        QTest::newRow("single day beats range, the range first")
            << QStringList{"21.12.2026-25.12.2026 | тихо | Сессия", "24.12.2026 | схема Сокращённая"} << none << "24.12.2026"
            << "scheme Сокращённая 4 osobye";
        QTest::newRow("single day beats range, the range later")
            << QStringList{"24.12.2026 | схема Сокращённая", "21.12.2026-25.12.2026 | тихо | Сессия"} << none << "24.12.2026"
            << "scheme Сокращённая 4 osobye";
        QTest::newRow("the range on its other days")
            << QStringList{"24.12.2026 | схема Сокращённая", "21.12.2026-25.12.2026 | тихо | Сессия"} << none << "23.12.2026"
            << "quiet 3 (Сессия) osobye";
        // Both ranges cover 23.12, three days against thirty-one, so the shorter one applies
        // although the longer stands later in the file.
        QTest::newRow("shorter range beats longer")
            << QStringList{"22.12.2026-24.12.2026 | как понедельник", "01.12.2026-31.12.2026 | тихо"} << none
            << "23.12.2026" << "as 1 osobye";
        QTest::newRow("of equals the later line")
            << QStringList{"24.12.2026 | тихо | Первая", "24.12.2026 | без звонков | Вторая"} << none << "24.12.2026"
            << "none (Вторая) osobye";
        // Both ranges are three days long and share 23.12, so here the order decides and the later
        // line gives Wednesday, 3.
        QTest::newRow("of equal ranges the later line")
            << QStringList{"21.12.2026-23.12.2026 | тихо", "22.12.2026-24.12.2026 | как среда"} << none << "23.12.2026"
            << "as 3 osobye";
        // An unknown scheme removes the entry before the lengths are compared. If the shortest
        // were picked first and then dropped, the day would ring as usual instead of following the
        // month's range.
        QTest::newRow("a skipped shorter entry leaves the longer")
            << QStringList{"01.12.2026-31.12.2026 | тихо", "24.12.2026 | схема Другая"} << none << "24.12.2026"
            << "quiet 4 osobye";
        QTest::newRow("range across the new year, last day")
            << QStringList{"30.12.2026-02.01.2027 | как понедельник"} << none << "02.01.2027" << "as 1 osobye";
        QTest::newRow("range across the new year, after it")
            << QStringList{"30.12.2026-02.01.2027 | как понедельник"} << none << "03.01.2027" << "usual 7";
        QTest::newRow("leap day") << QStringList{"29.02.2028 | тихо"} << none << "29.02.2028" << "quiet 2 osobye";
        QTest::newRow("range over a leap day") << QStringList{"28.02.2028-01.03.2028 | как вторник"} << none
                                               << "29.02.2028" << "as 2 osobye";
        // The bad line must not slip to a neighbouring date, so 28.02.2027 stays an ordinary
        // Sunday, 7.
        QTest::newRow("a bad leap day is skipped") << QStringList{"29.02.2027 | тихо"} << none << "28.02.2027" << "usual 7";
    }
    void resolution()
    {
        QFETCH(QStringList, osobye);
        QFETCH(QStringList, kanikuly);
        QFETCH(QString, date);
        QFETCH(QString, rings);
        const SpecialDaysFile f = specialDaysFromLines(osobye);
        const DaysOffFile off = daysOffFromLines(kanikuly, "kanikuly.ini");
        // "Другая" is left out of this list of schemes, and that is what makes it unknown in the
        // rows above. The bytes behind qPrintable live to the end of the whole statement, long
        // enough for day() to read them.
        QCOMPARE(shortly(ringingOn(day(qPrintable(date)), f.entries, {"Основная", "Сокращённая"}, off.periods)), rings);
    }

    // What the strip and the journal say of a day.
    void texts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("caption");    // on the day, with "Основная" in use
        QTest::addColumn<QString>("tomorrow");   // on the day before, after the lessons
        QTest::addColumn<QString>("journal");

        QTest::newRow("scheme") << "24.12.2026 | схема Сокращённая | Предпраздничный день"
                                << "Сокращённая · Предпраздничный день" << "Завтра: Предпраздничный день"
                                << "схема Сокращённая (Предпраздничный день)";
        QTest::newRow("scheme without text") << "24.12.2026 | схема Сокращённая" << "Сокращённая"
                                             << "Завтра: Сокращённая" << "схема Сокращённая";
        // Without a text the caption names both days: the real one, Saturday, and the one whose
        // timetable is used. With a text, as in the next row, the text takes the place of the real
        // day.
        QTest::newRow("as weekday") << "26.12.2026 | как пятница" << "Суббота по расписанию пятницы"
                                    << "Завтра: по расписанию пятницы" << "как пятница";
        QTest::newRow("as weekday with text") << "26.12.2026 | как пятница | Рабочая суббота"
                                              << "Рабочая суббота · по расписанию пятницы" << "Завтра: Рабочая суббота"
                                              << "как пятница (Рабочая суббота)";
        QTest::newRow("quiet") << "24.12.2026 | тихо | Экзамен" << "Основная · тихо: Экзамен" << "Завтра: Экзамен"
                               << "тихо (Экзамен)";
        // The caption is the scheme in use and nothing more, while the line for tomorrow and the
        // journal both say that there are no bells.
        QTest::newRow("no bells") << "24.12.2026 | без звонков" << "Основная" << "Завтра: без звонков" << "без звонков";
        // A day that rings as usual has nothing to announce the day before, but the journal still
        // records that an entry said so.
        QTest::newRow("as usual") << "24.12.2026 | как обычно" << "Основная" << "" << "как обычно";
    }
    void texts()
    {
        QFETCH(QString, line);
        QFETCH(QString, caption);
        QFETCH(QString, tomorrow);
        QFETCH(QString, journal);
        // The result is used without a check, so each line in this table has to be one that
        // parses.
        const SpecialDay e = *parseSpecialDayLine(line);
        // The entry's own first day is the date asked about, and its scheme is in the list, so the
        // entry is the one that applies.
        const DayRinging r = ringingOn(e.from, {e}, {"Основная", "Сокращённая"}, {});
        QCOMPARE(dayCaption(r, "Основная", e.from), caption);
        QCOMPARE(tomorrowLine(r), tomorrow);
        QCOMPARE(dayKindText(r), journal);
        // A usual day and a day of kanikuly.ini announce nothing the day before.
        QCOMPARE(tomorrowLine(ringingOn(e.from.addDays(1), {e}, {}, {})), QString());
        // The same date is now covered only by a holiday period. It rings nothing, as "без
        // звонков" would, but its origin is the other file, and that keeps the line for tomorrow
        // empty.
        QCOMPARE(tomorrowLine(ringingOn(e.from, {}, {}, {{e.from, e.from, "Каникулы"}})), QString());
        // Today's choice from the tray says where it comes from.
        QCOMPARE(dayKindText(chosenRinging({e.from, e.from, DayKind::Quiet, {}, 0, {}}, e.from)),
                 QString("тихо (выбрано в меню «Сегодня»)"));
    }
};

// The tests write to a temporary folder and compare texts, so a core application without a display
// will do.
QTEST_GUILESS_MAIN(TstSpecialDays)
#include "tst_specialdays.moc"
