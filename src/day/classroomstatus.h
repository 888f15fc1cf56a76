#pragma once
// What this classroom tells the school server about itself, and when: after each exchange with
// the server and after each bell (the reporter keeps it to once a minute). The school day owns it;
// the program tells it what only the players and the clock watch know.
#include "core/statusreport.h"
#include "link/statusreporter.h"

#include <QObject>
#include <QTimer>

namespace zv {

class SchoolDay;
struct Problem;
struct UpcomingBell;

class ClassroomStatus : public QObject {
    Q_OBJECT
public:
    // A bell's report waits this long after its second, so its journal line is written by then
    // (the bell player gives a bell up after 3 s without progress).
    static constexpr int kBellSettleMs = 10000;

    explicit ClassroomStatus(SchoolDay &day);
    StatusReporter &reporter() { return reporter_; }
    // Tests shorten the wait after a bell.
    void setBellSettleMs(int ms) { bellSettleMs_ = ms; }

    // The output the bells sound through; empty: there is none.
    void setSoundOutput(const QString &output) { soundOutput_ = output; }
    // The clock watch's warning; empty: nothing known wrong.
    void setClockWarning(const QString &warning) { clockWarning_ = warning; }

    // The report as it would be sent now.
    StatusReport report() const;
    // What kind of day today is for the bells.
    QString todayKind() const;

private:
    std::optional<StatusDelivery> delivery() const;
    void bellAhead(const std::optional<UpcomingBell> &bell);
    void told(const Problem &problem);

    SchoolDay &day_;
    StatusReporter reporter_;
    std::optional<QString> soundOutput_;
    QString clockWarning_;
    QString trouble_;
    QDateTime troubleAt_;
    QDateTime nextBell_;       // the bell the engine said it will ring
    QDateTime expectedBell_;   // the last one whose second has passed
    QTimer bellSettle_;
    int bellSettleMs_ = kBellSettleMs;
};

} // namespace zv
