// The viewer window with the real embedded browser, against the project's school server on loopback.
#include "common/loopbackschool.h"
#include "common/widgets.h"
#include "day/schoolday.h"
#include "ui/strip/stripwindow.h"
#include "core/textfile.h"
#include "link/serverlink.h"
#include "ui/viewer/viewerwindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtTest>

using namespace zv;

namespace {

// What the page shows, as the browser renders it to text.
QString shownText(ViewerWindow &v, const QString &script = "document.body ? document.body.innerText : '<none>'")
{
    auto *view = qobject_cast<QWebEngineView *>(v.browser());
    if (!view)
        return "<no browser>";
    // The answer may come after a give-up: it must not write into this frame then.
    auto out = std::make_shared<std::optional<QString>>();
    view->page()->runJavaScript(script, [out](const QVariant &r) { *out = r.toString(); });
    return QTest::qWaitFor([&] { return out->has_value(); }, 10000) ? **out : QStringLiteral("<no answer>");
}

QString todayPath(const QString &folder, const QDate &date = QDate::currentDate())
{
    return folder + "/" + QLocale::system().toString(date, QLocale::ShortFormat) + ".ini";
}

} // namespace

class TestViewerWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensShowsAndChangesDate();
    void failedOpeningAndLocalMode();
    void missingBrowserPlugin();

private:
    zvtest::LoopbackSchool school_;
    QTemporaryDir programDir_;
    std::unique_ptr<SchoolDay> day_;
    // The server's log lines of page requests: the link's own greetings and list retries (every
    // 10 s, as this server has no scheme list) come in between at any time.
    QStringList pageRequests() const
    {
        static const QRegularExpression page(" GET /(raspisanie|menu)/");
        return school_.log.filter(page);
    }
};

void TestViewerWindow::initTestCase()
{
    // The regional settings the page addresses are written in (set by the test's environment).
    QCOMPARE(QLocale::system().name(), "ru_RU");
    // The HTTP port and credentials come from the greeting, as in the program.
    // A classroom of the server source.
    Settings server;
    server.local = false;
    server.ip = "127.0.0.1";
    server.port = QString::number(school_.server.tcpPort());
    QVERIFY(writeAnsiLines(programDir_.filePath("setting.ini"), settingLines(server)).isEmpty());
    day_ = std::make_unique<SchoolDay>(programDir_.path(), [] { return QDateTime::currentDateTime(); });
    day_->start();
    QTRY_VERIFY_WITH_TIMEOUT(!day_->link().credentials().portHttp.isEmpty(), 10000);
}

void TestViewerWindow::opensShowsAndChangesDate()
{
    // A page over 2 MB shows whole; Cyrillic in Windows-1251 as the server stores it.
    const QByteArray filler = "<p>" + QByteArray(3 * 1024 * 1024, 'x') + "</p>";
    school_.file(todayPath("raspisanie"), toAnsi("<table border=1><tr><td>Алгебра</td></tr></table>") + filler
                                      + toAnsi("<p id=end>Конец</p>"));
    school_.file(todayPath("menu"), toAnsi("Суп\r\nКаша"));   // a plain-text menu

    ViewerWindow v(*day_);
    QSignalSpy opening(&v, &ViewerWindow::opening);
    v.browserPluginPath = ZV_BROWSER_PLUGIN;
    QStringList messages;
    v.message = [&](const QString &t) { messages << t; };
    QVERIFY(!v.browser());   // nothing started before the first page

    {
        const QSignalBlocker quiet(zvtest::needed<QDateEdit>(&v, "Дата"));
        zvtest::needed<QDateEdit>(&v, "Дата")->setDate(QDate(2020, 1, 1));
    }
    v.open(ViewerMode::Timetable);
    QTRY_VERIFY(v.isVisible());
    QCOMPARE(v.windowTitle(), "Расписание уроков ");
    QCOMPARE(zvtest::needed<QDateEdit>(&v, "Дата")->date(), QDate::currentDate());
    QCOMPARE(opening.count(), 1);   // the program hides the settings window on it
    QVERIFY(pageRequests().last().contains(" GET " + todayPath("/raspisanie") + " 200"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText(v, "document.querySelector('td').textContent + '|' + "
                                           "document.getElementById('end').textContent"),
                              "Алгебра|Конец", 30000);
    QCOMPARE(v.size(), QSize(986, 614));
    QCOMPARE(zvtest::needed<QWidget>(&v, "Выбор даты")->height(), 41);
    // Local files stay out of reach of the page.
    QVERIFY(!qobject_cast<QWebEngineView *>(v.browser())->page()->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));

    v.open(ViewerMode::Menu);
    QTRY_VERIFY(v.isVisible());
    QCOMPARE(v.windowTitle(), "Меню ");
    QTRY_COMPARE_WITH_TIMEOUT(shownText(v), "Суп\nКаша", 30000);   // a plain-text menu keeps its lines

    // A date with no page: an empty page, no message, the window stays.
    zvtest::needed<QDateEdit>(&v, "Дата")->setDate(QDate::currentDate().addDays(-1));
    QTRY_VERIFY(!v.fetch.running());
    QVERIFY(pageRequests().last().contains(" 404"));
    QTRY_COMPARE_WITH_TIMEOUT(shownText(v), QString(), 30000);
    QVERIFY(v.isVisible());
    QVERIFY(messages.isEmpty());

    // Back to a date with a page.
    zvtest::needed<QDateEdit>(&v, "Дата")->setDate(QDate::currentDate());
    QTRY_COMPARE_WITH_TIMEOUT(shownText(v), "Суп\nКаша", 30000);   // a plain-text menu keeps its lines
    v.close();
    QVERIFY(v.isHidden());
}

void TestViewerWindow::failedOpeningAndLocalMode()
{
    QFile::remove(school_.root.filePath(todayPath("menu")));
    school_.file(todayPath("raspisanie"), "<p>timetable</p>");
    const auto clock = [] { return QDateTime::currentDateTime(); };
    SchoolDay stripDay(QString(), clock);
    StripWindow strip(stripDay);
    const zvtest::StripControls tray(&strip);
    ViewerWindow v(*day_);
    v.browserPluginPath = ZV_BROWSER_PLUGIN;
    // As the program wires them.
    connect(&strip, &StripWindow::timetableRequested, &v, [&v] { v.open(ViewerMode::Timetable); });
    connect(&strip, &StripWindow::menuPageRequested, &v, [&v] { v.open(ViewerMode::Menu); });
    QStringList messages;
    v.message = [&](const QString &t) { messages << t; };

    // Local mode: the items are disabled and do nothing.
    QVERIFY(!tray.timetableAction->isEnabled() && !tray.menuPageAction->isEnabled());
    const qsizetype requests = pageRequests().size();
    tray.timetableAction->trigger();
    tray.menuPageAction->trigger();
    QTest::qWait(200);
    QCOMPARE(pageRequests().size(), requests);
    QVERIFY(v.isHidden());

    // Server mode: the timetable opens, the missing menu gives the message and hides the viewer.
    tray.timetableAction->setEnabled(true);
    tray.menuPageAction->setEnabled(true);
    tray.timetableAction->trigger();
    QTRY_VERIFY(v.isVisible());
    tray.menuPageAction->trigger();
    QVERIFY(v.isHidden());
    QTRY_COMPARE(messages, QStringList{"Сервер временно недоступен"});
    QVERIFY(v.isHidden());
    QCOMPARE(v.windowTitle(), "Меню ");
}

void TestViewerWindow::missingBrowserPlugin()
{
    // A program folder without the browser plugin: a message, no window, and the next opening
    // tries again.
    school_.file(todayPath("raspisanie"), "<p>timetable</p>");
    QTemporaryDir empty;
    ViewerWindow v(*day_);
    v.browserPluginPath = empty.filePath("plugins/zvonok-browser.so");
    QStringList messages;
    v.message = [&](const QString &t) { messages << t; };
    v.open(ViewerMode::Timetable);
    QTRY_COMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith("Не удалось запустить встроенный браузер: "), qPrintable(messages[0]));
    QVERIFY(v.isHidden());
    QVERIFY(!v.browser());

    v.browserPluginPath = ZV_BROWSER_PLUGIN;
    v.open(ViewerMode::Timetable);
    QTRY_VERIFY(v.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(shownText(v), "timetable", 30000);
    QCOMPARE(messages.size(), 1);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestViewerWindow t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_viewerwindow.moc"
