// Prints how long the side panel takes to slide out and in: 13 steps on a 1 ms timer, as fast as
// the platform delivers the ticks. Run on a real X server or with QT_QPA_PLATFORM=offscreen:
// build/zvonok_panelbench
#include "ui/strip/stripwindow.h"
#include "ui/sidepanel/sidepanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// Runs the event loop until the panel is in the given state, returns the milliseconds it took.
double until(zv::SidePanel &panel, int phase)
{
    QElapsedTimer t;
    t.start();
    while (panel.motion().phase() != phase)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zv::SchoolDay day(QString(), [] { return QDateTime::currentDateTime(); });
    zv::SidePanel panel(day);
    panel.show();
    QList<double> out, in;
    for (int i = 0; i < 21; ++i) {
        panel.hover();
        out << until(panel, zv::SidePanelMotion::Out);
        panel.retract();
        in << until(panel, zv::SidePanelMotion::AtRest);
    }
    std::printf("side panel on %s, 21 runs of 13 steps each way\n", qPrintable(QGuiApplication::platformName()));
    std::printf("slide out: median %.1f ms (min %.1f, max %.1f)\n", median(out), *std::min_element(out.begin(), out.end()),
                *std::max_element(out.begin(), out.end()));
    std::printf("slide in:  median %.1f ms (min %.1f, max %.1f)\n", median(in), *std::min_element(in.begin(), in.end()),
                *std::max_element(in.begin(), in.end()));
    return 0;
}
