// Prints the cost of one engine tick. Run on demand: build/zvonok_bench
#include "core/bellengine.h"
#include "core/textfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("local");
    QStringList lines;
    for (int r = 0; r < 10; ++r)   // a full day of ten lessons on every weekday
        lines << QStringLiteral("%1:00:%1:45:45:15:").arg(8 + r).repeated(7);
    zv::writeAnsiLines(dir.filePath("local/bench.ini"), lines);

    zv::RingingScheme scheme;
    scheme.inUse = true;
    scheme.caption = "bench";
    zv::loadBellTable(scheme.bellTable, dir.filePath("local/bench.ini"));
    zv::BellEngine engine(scheme, {});

    // One tick a second over whole days, so every branch of the day is visited.
    const int ticks = 3 * 86400;
    QDateTime t(QDate(2026, 12, 14), QTime(0, 0));
    QElapsedTimer clock;
    clock.start();
    int texts = 0;
    for (int i = 0; i < ticks; ++i, t = t.addSecs(1))
        texts += engine.tick(t, {false, false}).text.has_value();
    const double ns = double(clock.nsecsElapsed()) / ticks;
    std::printf("ticks: %d (%d with a strip text)\n", ticks, texts);
    std::printf("one tick: %.2f microseconds\n", ns / 1000.0);
    return 0;
}
