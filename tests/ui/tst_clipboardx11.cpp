// The day's table on the real X11 clipboard, read by another program (xclip) while the window runs.
#include "common/apprig.h"
#include "common/widgets.h"
#include "core/rtftable.h"
#include "ui/settings/weekgrid.h"

#include <QComboBox>
#include <QProcess>
#include <QToolButton>
#include <QtTest>

using namespace zv;

namespace {
// xclip's output, the event loop running meanwhile so that this process can answer it.
QByteArray xclip(const QString &target)
{
    QProcess p;
    p.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    // The text returned here shows up in the failed check's message, where empty output would not
    // tell why.
    if (!p.waitForStarted(5000))
        return "xclip did not start";
    QElapsedTimer t;
    t.start();
    // waitForFinished would not handle X events, so xclip would wait for an answer that never
    // comes. Ten seconds bound the wait; after that, whatever has arrived is returned.
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000)
        QTest::qWait(20);
    return p.readAllStandardOutput();
}
} // namespace

class TstClipboardX11 : public QObject {
    Q_OBJECT
    QTemporaryDir config;
private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // A skip in initTestCase skips the whole class, since other platforms have no X11
        // selection for xclip to read.
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("needs an X server (run through under_xvfb.sh)");
    }

    void richTextForOtherPrograms()
    {
        zvtest::AppRig rig;
        rig.folder.scheme("A", {"8:30-9:15"});
        rig.folder.list({"A"});
        rig.settings(zvtest::localSettings());
        rig.start();
        rig.settingsWindow->openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(rig.settingsWindow));
        WeekGrid *g = rig.ui.weekGrid;
        QTest::mouseClick(zvtest::WeekGridControls(g).clipboardButton, Qt::LeftButton);

        // TARGETS asks the clipboard's owner for the formats it offers, which xclip prints one per
        // line.
        const QList<QByteArray> targets = xclip("TARGETS").split('\n');
        for (const char *t : {"text/rtf", "application/rtf", "UTF8_STRING"})
            QVERIFY2(targets.contains(t), xclip("TARGETS").constData());
        const QByteArray expected = rtfBytes(dayTable(lessonNumbers(0), g->texts()));
        // Pins the lesson's row, 8:30 to 9:15 being 45 minutes, so that the comparisons below
        // cannot pass on two equally empty tables.
        QVERIFY(expected.contains("1\\cell\r\n8:30\\cell\r\n9:15\\cell\r\n45\\cell\r\n10\\cell"));
        QCOMPARE(xclip("text/rtf"), expected);
        QCOMPARE(xclip("application/rtf"), expected);
        QVERIFY(QString::fromUtf8(xclip("UTF8_STRING")).startsWith("№\tНачало\tОкончание"));
    }
};

QTEST_MAIN(TstClipboardX11)
#include "tst_clipboardx11.moc"
