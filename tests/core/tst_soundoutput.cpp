// Which sound output the bells play through, from the list the system gives.
#include "core/soundoutput.h"

#include <QtTest>

using namespace zv;

class TstSoundOutput : public QObject {
    Q_OBJECT
private slots:
    void outputInUse_data()
    {
        QTest::addColumn<QList<SoundOutput>>("outputs");
        QTest::addColumn<QString>("inUse");
        const SoundOutput card{"alsa_output.pci-0000_00_1b.0.analog-stereo", "Встроенное аудио", true};
        const SoundOutput usb{"alsa_output.usb-speaker", "USB-колонки", false};
        // This output is marked default, so the default mark alone must not be enough for an
        // output to count as usable.
        const SoundOutput dummy{"auto_null", "Dummy Output", true};
        QTest::newRow("no sound server, no card") << QList<SoundOutput>{} << QString();
        QTest::newRow("a card") << QList<SoundOutput>{card} << "Встроенное аудио";
        QTest::newRow("the default of two") << QList<SoundOutput>{usb, card} << "Встроенное аудио";
        // With no default mark the order of the list decides, which is why both outputs are
        // rebuilt here with the mark off.
        QTest::newRow("none marked default: the first")
            << QList<SoundOutput>{{usb.id, usb.description, false}, {card.id, card.description, false}} << "USB-колонки";
        QTest::newRow("the sound server's stand-in without a card") << QList<SoundOutput>{dummy} << QString();
        // An empty description falls back to the id, so a working output isn't mistaken for none.
        QTest::newRow("an output without a description") << QList<SoundOutput>{{"nullsink", "", true}} << "nullsink";
    }
    void outputInUse()
    {
        QFETCH(QList<SoundOutput>, outputs);
        QFETCH(QString, inUse);
        QCOMPARE(soundOutputInUse(outputs), inUse);
        // An empty name is the sign for "no output", and the warning must appear in exactly that
        // case. Both functions are checked together since one feeds the other.
        QCOMPARE(noSoundOutputWarning(soundOutputInUse(outputs)).isEmpty(), !inUse.isEmpty());
    }
};

QTEST_MAIN(TstSoundOutput)
#include "tst_soundoutput.moc"
