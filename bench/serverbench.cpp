// On-demand benchmark: the time from the greeting's reply being taken to the list and ten schemes
// stored, against the project's school server on loopback.
#include "core/textfile.h"
#include "schoolserver/schoolserver.h"
#include "link/serverlink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

// Serves one temporary folder from a school server in this process and lets a client link store
// into another, so each figure includes the work of both ends. Every run makes a fresh link and
// spins an event loop until the link reports the list stored. The link's own signals start and
// read the clock, which leaves connecting out of the time. A second series then times bare file
// writes, to show how much of the first is storing.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir school, prog;
    QDir().mkpath(school.filePath("zvonok"));
    QDir().mkpath(prog.filePath("server"));
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("Схема %1").arg(i);
    // The ten names follow the second "---"; each must match the name of a scheme file written
    // below.
    zv::writeAnsiLines(school.filePath("zvonok/spisok.ini"), QStringList{"", "", "---", "", "", "---"} + names);
    for (const QString &n : names)
        zv::writeAnsiLines(school.filePath("zvonok/" + n + ".ini"),
                           QStringList(10, QStringLiteral("8:00:8:45:45:10:").repeated(7)));

    zv::SchoolServer server;
    server.log = [](const QString &) {};
    zv::SchoolServer::Options o;
    o.root = school.path();
    o.address = QHostAddress::LocalHost;
    o.user = "school";
    o.password = "bench";
    if (const QString err = server.listen(o); !err.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }

    const int runs = 21;
    QList<double> ms;
    for (int r = 0; r < runs; ++r) {
        zv::ServerLink link(prog.path());
        QElapsedTimer clock;
        QEventLoop loop;
        QObject::connect(&link, &zv::ServerLink::stateChanged, [&](zv::ServerLink::State s) {
            if (s == zv::ServerLink::State::RefreshWait)
                clock.start();   // the reply has been taken
        });
        QObject::connect(&link, &zv::ServerLink::listStored, [&] {
            ms << clock.nsecsElapsed() / 1e6;
            loop.quit();
        });
        // A run that never stores its list adds no figure, and the count after the loop catches
        // it. With the loop as context, the timer dies with its run and cannot end a later one.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        link.start("127.0.0.1", QString::number(server.tcpPort()));
        loop.exec();
    }
    if (ms.size() != runs) {
        std::fprintf(stderr, "only %lld of %d exchanges completed\n", static_cast<long long>(ms.size()), runs);
        return 1;
    }
    // Of 21 sorted figures, index 10 is the median, with ten on either side.
    std::sort(ms.begin(), ms.end());
    std::printf("greeting reply -> list and 10 schemes stored, loopback, %d runs: median %.2f ms, min %.2f ms, max %.2f ms\n",
                runs, ms[runs / 2], ms.first(), ms.last());

    // The share of the atomic writer (each file synced to disk): eleven files as above.
    QList<double> writes;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        // Counting 0 to 10 gives eleven files, one for the list and ten for schemes. A scheme
        // above is 10 lines of 7 × 16 characters, about 1.1 KB, so 1000 bytes comes close.
        for (int i = 0; i <= 10; ++i)
            zv::writeFileAtomically(prog.filePath(QStringLiteral("server/w%1.ini").arg(i)), QByteArray(1000, 'x'));
        writes << clock.nsecsElapsed() / 1e6;
    }
    std::sort(writes.begin(), writes.end());
    std::printf("of which storing 11 files atomically, %d runs: median %.2f ms, min %.2f ms, max %.2f ms\n", runs,
                writes[runs / 2], writes.first(), writes.last());
    return 0;
}
