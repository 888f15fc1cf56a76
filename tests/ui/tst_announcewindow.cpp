// The "Объявление" window: opened from the tray menu, its controls mapped to what the school day's
// announcements are asked for, and what it tells.
#include "common/apprig.h"
#include "common/recordingannouncer.h"
#include "common/tone.h"
#include "ui/announce/announcewindow.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QtTest>

using namespace zv;
using namespace zvtest;

namespace {
// Test fixture that comes up with one recorded sound in the announcement folder and opens the
// window through the tray menu. What the announcer is given ends up in calls, which is declared
// first so that it outlives the announcer holding a reference to it.
struct Rig : AppRig {
    QStringList calls;
    RecordingAnnouncer announcer{calls};
    AnnounceWindow *window = nullptr;

    Rig()
    {
        settings(localSettings());
        QDir().mkpath(folder.file("sound/announce"));
        QFile f(folder.file("sound/announce/Сбор в актовом зале.wav"));
        f.open(QIODevice::WriteOnly);
        f.write(toneWav(0.5, 440, 8000, 1000));
        // Closing flushes the sound to disk before the program starts and the window looks for it.
        f.close();
        start();
        // From here on announcements go to the recorder, so a test can check what would have been
        // played.
        day.announcements().setOut(&announcer);
        QAction *item = menuItem(strip, "Объявление…");
        // A failed QVERIFY here would only leave the constructor and let the test run on with a
        // null window; qFatal ends the run with the reason.
        if (!item)
            qFatal("no tray menu item «Объявление…»");
        item->trigger();
        window = windows.announceWindow();
    }
    template <typename T>
    T *ui(const QString &name) const
    {
        return needed<T>(window, name);
    }
    QString status() const { return ui<QLabel>("Сообщение")->text(); }
};
} // namespace

class TstAnnounceWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, so no Rig is built while the user's own configuration folder is
    // still in effect.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QDir::temp().filePath("zvonok-announcewindow-test").toUtf8()); }

    // "Звонки" → "Объявление…" opens it; every control has a name a screen reader reads.
    void opensFromTheTray()
    {
        Rig rig;
        QVERIFY(rig.window && rig.window->isVisible());
        // findChildren walks the whole widget tree, and QAbstractButton takes in both push and
        // radio buttons. The class name goes into the failure text because a control without a
        // name has little else to be known by.
        for (QWidget *w : rig.window->findChildren<QWidget *>()) {
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w)
                || qobject_cast<QTimeEdit *>(w) || qobject_cast<QListWidget *>(w))
                QVERIFY2(!accessibleNameOf(w).isEmpty(), w->metaObject()->className());
        }
        QCOMPARE(rig.ui<QComboBox>("Файл объявления")->currentText(), QString("Сбор в актовом зале.wav"));
        // A few minutes ahead, for an announcement at a time.
        QCOMPARE(rig.ui<QTimeEdit>("Время объявления")->time(), QTime(10, 36));
    }

    // Without a speech engine the window says what to install, and a recorded sound still goes out.
    void withoutSpeechEngine()
    {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        // PATH must point to an empty folder before the Rig is built, so that the window opens
        // with no engine to be found.
        qputenv("PATH", empty.path().toUtf8());
        // A failed check returns from the test early; the guard still puts PATH back for the tests
        // that follow.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        Rig rig;
        const QString note = rig.ui<QLabel>("Синтез речи")->text();
        QVERIFY2(note.startsWith("Синтез речи не установлен: ") && note.contains("espeak-ng"), qPrintable(note));
        rig.ui<QPlainTextEdit>("Текст объявления")->setPlainText("Педсовет");
        QTest::mouseClick(rig.ui<QPushButton>("Объявить"), Qt::LeftButton);
        QVERIFY2(rig.status().startsWith("Синтез речи не установлен: "), qPrintable(rig.status()));
        // The refused text must not reach the announcer, not even as an empty sound.
        QVERIFY(rig.calls.isEmpty());
        QTest::mouseClick(rig.ui<QRadioButton>("Звуковой файл"), Qt::LeftButton);
        QTest::mouseClick(rig.ui<QPushButton>("Объявить"), Qt::LeftButton);
        // Comparing the whole list also shows that the earlier refused click left nothing queued.
        QCOMPARE(rig.calls, QStringList{"announce Сбор в актовом зале.wav"});
        QVERIFY(!rig.announcer.sounds[0].preview);
    }

    // At a time: kept and listed, then removed; "Прослушать" plays once, as a preview.
    void atATime()
    {
        Rig rig;
        QTest::mouseClick(rig.ui<QRadioButton>("Звуковой файл"), Qt::LeftButton);
        QTest::mouseClick(rig.ui<QRadioButton>("Сегодня в"), Qt::LeftButton);
        rig.ui<QTimeEdit>("Время объявления")->setTime(QTime(11, 40));
        // The button is still looked up as "Объявить" while its caption has changed, so the lookup
        // name and the visible text are separate things.
        QCOMPARE(rig.ui<QPushButton>("Объявить")->text(), QString("Запланировать"));
        QTest::mouseClick(rig.ui<QPushButton>("Объявить"), Qt::LeftButton);
        QCOMPARE(rig.status(), QString("Объявление в 11:40 сохранено."));
        auto *list = rig.ui<QListWidget>("Объявления на сегодня");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QString("11:40 — Сбор в актовом зале.wav"));
        QCOMPARE(readAnsiLines(rig.folder.file("obyavleniya.ini")).lines.size(), 1);
        QTest::mouseClick(rig.ui<QPushButton>("Прослушать"), Qt::LeftButton);
        // One sound in all: scheduling for 11:40 played nothing, and the preview came at once
        // although a time is chosen.
        QCOMPARE(rig.announcer.sounds.size(), 1);
        QVERIFY(rig.announcer.sounds[0].preview);
        // With no row selected there is nothing to remove, so the button stays disabled until the
        // next line selects one.
        QVERIFY(!rig.ui<QPushButton>("Удалить объявление")->isEnabled());
        list->setCurrentRow(0);
        QTest::mouseClick(rig.ui<QPushButton>("Удалить объявление"), Qt::LeftButton);
        QCOMPARE(list->count(), 0);
        // The removal has to reach the file as well as the list on screen.
        QCOMPARE(readAnsiLines(rig.folder.file("obyavleniya.ini")).lines.size(), 0);
        // A time already past is refused in the window.
        rig.ui<QTimeEdit>("Время объявления")->setTime(QTime(9, 0));
        // The sound file and the "Сегодня в" choice still stand from the steps above, so this
        // click schedules again, now for 09:00.
        QTest::mouseClick(rig.ui<QPushButton>("Объявить"), Qt::LeftButton);
        QVERIFY2(rig.status().startsWith("Время 09:00 уже прошло"), qPrintable(rig.status()));
    }

    // A sound chosen elsewhere is offered by its name and copied into the program folder.
    void chosenElsewhere()
    {
        Rig rig;
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath("Линейка.wav");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toneWav(0.5, 300, 8000, 1000));
        f.close();
        // Stands in for the file dialog. It gives the file only if the window asks to start in the
        // program's sound folder; otherwise it returns an empty path and the checks below fail.
        rig.window->setFileChooser([&](QWidget *, const QString &folder) {
            return folder == rig.folder.file("sound/announce") ? file : QString();
        });
        QTest::mouseClick(rig.ui<QPushButton>("Выбрать звуковой файл"), Qt::LeftButton);
        // Picking a file switches the window to the recorded sound without a click on the radio
        // button.
        QVERIFY(rig.ui<QRadioButton>("Звуковой файл")->isChecked());
        QCOMPARE(rig.ui<QComboBox>("Файл объявления")->currentText(), QString("Линейка.wav"));
        QTest::mouseClick(rig.ui<QPushButton>("Объявить"), Qt::LeftButton);
        QCOMPARE(rig.announcer.sounds.size(), 1);
        // What plays is the copy in obyavleniya, not the file in the folder it was chosen from.
        QCOMPARE(QFileInfo(rig.announcer.sounds[0].file).path(), rig.folder.file("obyavleniya"));
    }
};

QTEST_MAIN(TstAnnounceWindow)
#include "tst_announcewindow.moc"
