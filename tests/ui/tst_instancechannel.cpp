// A later start in the session reaches the running copy through its local socket.
#include "ui/program/instancechannel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace zv;

class TstInstanceChannel : public QObject {
    Q_OBJECT
    QTemporaryDir runtime;

private slots:
    // A crash leaves the socket's file behind, which would keep the next copy from listening.
    void laterStartReachesTheRunningCopy()
    {
        const QString path = runtime.filePath("Kvarella_Zvonok.socket");
        QFile left(path);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        InstanceChannel channel(path);
        QCOMPARE(channel.listen(), QString());
        QSignalSpy shown(&channel, &InstanceChannel::showRequested);

        // The later start blocks while it asks, as the program does before it has any window.
        std::atomic<int> answered{-1};
        std::thread later([&] { answered = InstanceChannel::askToShow(path, 10000); });
        QTRY_VERIFY_WITH_TIMEOUT(answered != -1, 15000);
        later.join();
        QCOMPARE(answered.load(), 1);
        QCOMPARE(shown.count(), 1);
    }

    void nobodyAnswersWhenNoCopyListens()
    {
        QVERIFY(!InstanceChannel::askToShow(runtime.filePath("nobody.socket"), 300));
    }
};

QTEST_MAIN(TstInstanceChannel)
#include "tst_instancechannel.moc"
