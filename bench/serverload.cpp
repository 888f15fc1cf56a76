// On-demand benchmark: the school server program under load on loopback. Classrooms, each from its
// own loopback address, all start at once: a greeting, then GETs of the list and of one scheme, one
// after the other, no retries; like the real ones, a classroom gives up a step after 10 s. Prints
// greetings and GETs per second, how many went unanswered and the worst wait; then the wait of one
// classroom while another client holds slow connections; then how many classrooms are served, and
// their worst wait, while slow connections from many addresses keep every slot of the server taken;
// then classrooms all sending their report (POST /status) at once, and the page of them all.
// Usage: zvonok_serverload [PATH_TO_ZVONOK_SERVER]   (default: the one beside this program)
#include "core/statusreport.h"
#include "link/serverproto.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {
const QByteArray kPassword = "bench-pw";
constexpr int kClassroomPatienceMs = 10000;

struct Ports {
    quint16 tcp = 0, http = 0;
};

// One exchange on a fresh connection from `from`; `done(ms)` with the time to the whole answer, or
// -1 when the server closed without one.
class Exchange : public QObject {
public:
    Exchange(const QString &from, quint16 port, QByteArray request, bool greeting, std::function<void(double)> done)
        : greeting_(greeting), done_(std::move(done))
    {
        clock_.start();
        QTimer::singleShot(kClassroomPatienceMs, this, [this] { finish(false); });
        connect(&s_, &QTcpSocket::connected, this, [this, request] { s_.write(request); });
        connect(&s_, &QTcpSocket::readyRead, this, [this] {
            answer_ += s_.readAll();
            // The reply to a greeting ends with the password field; the server need not close.
            if (greeting_ && answer_.endsWith("$" + kPassword + "$"))
                finish(true);
        });
        connect(&s_, &QTcpSocket::disconnected, this, [this] { finish(!greeting_ && answer_.startsWith("HTTP/1.1 200 ")); });
        connect(&s_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                finish(false);
        });
        s_.bind(QHostAddress(from));
        s_.connectToHost(QHostAddress::LocalHost, port);
    }

private:
    void finish(bool ok)
    {
        if (!done_)
            return;
        const auto done = std::move(done_);
        done_ = nullptr;
        const double ms = clock_.nsecsElapsed() / 1e6;
        s_.abort();
        deleteLater();
        done(ok ? ms : -1);
    }
    QTcpSocket s_;
    QByteArray answer_;
    bool greeting_;
    std::function<void(double)> done_;
    QElapsedTimer clock_;
};

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: school\r\nAuthorization: Basic "
           + QByteArray("school:" + kPassword).toBase64() + "\r\n\r\n";
}

struct Tally {
    int asked = 0, answered = 0;
    double worstMs = 0;
    void add(double ms)
    {
        ++asked;
        if (ms >= 0) {
            ++answered;
            worstMs = std::max(worstMs, ms);
        }
    }
};

// A classroom: greeting, then the list, then one scheme; it stops at the first unanswered step.
void classroom(const QString &from, Ports ports, Tally &greetings, Tally &gets, int &finished)
{
    new Exchange(from, ports.tcp, zv::greeting(), true, [=, &greetings, &gets, &finished](double ms) {
        greetings.add(ms);
        if (ms < 0) {
            ++finished;
            return;
        }
        new Exchange(from, ports.http, get("/zvonok/spisok.ini"), false, [=, &gets, &finished](double ms) {
            gets.add(ms);
            if (ms < 0) {
                ++finished;
                return;
            }
            new Exchange(from, ports.http, get("/zvonok/shift.ini"), false, [&gets, &finished](double ms) {
                gets.add(ms);
                ++finished;
            });
        });
    });
}

void waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void crowd(Ports ports, int classrooms)
{
    Tally greetings, gets;
    int finished = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < classrooms; ++i)
        classroom(QStringLiteral("127.1.%1.%2").arg(i / 250).arg(1 + i % 250), ports, greetings, gets, finished);
    waitFor([&] { return finished == classrooms; }, 60000);
    const double s = clock.nsecsElapsed() / 1e9;
    std::printf("%4d classrooms at once: %.2f s; greetings %d of %d answered (%.0f/s), worst wait %.0f ms; "
                "GETs %d of %d answered (%.0f/s), worst wait %.0f ms\n",
                classrooms, s, greetings.answered, classrooms, greetings.answered / s, greetings.worstMs, gets.answered,
                2 * classrooms, gets.answered / s, gets.worstMs);
}

void underSlowClients(Ports ports)
{
    // 200 connections from one address, each sending a line end every 5 s and never a whole request.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 200; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(QHostAddress("127.0.0.1"));
        s->connectToHost(QHostAddress::LocalHost, i % 2 ? ports.http : ports.tcp);
        slow.push_back(std::move(s));
    }
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (const auto &s : slow)
            if (s->state() == QAbstractSocket::ConnectedState)
                s->write(s->peerPort() == ports.tcp ? "\r\n" : "X: y\r\n");
    });
    trickle.start(5000);
    waitFor([] { return false; }, 1000);
    const auto held = std::count_if(slow.cbegin(), slow.cend(),
                                    [](const auto &s) { return s->state() == QAbstractSocket::ConnectedState; });
    Tally greetings, gets;
    int finished = 0;
    QElapsedTimer clock;
    clock.start();
    classroom(QStringLiteral("127.0.0.2"), ports, greetings, gets, finished);
    waitFor([&] { return finished == 1; }, 30000);
    std::printf("one client holding %lld of 200 slow connections: another classroom %s in %.0f ms "
                "(greeting %s, %d of 2 GETs answered)\n",
                static_cast<long long>(held), greetings.answered && gets.answered == 2 ? "served" : "NOT served",
                clock.nsecsElapsed() / 1e6, greetings.answered ? "answered" : "unanswered", gets.answered);
}

// A connection that sends a line end now and then and never a whole greeting or request head; when
// the server drops it, it may connect again at once, to keep its share of the slots.
class SlowClient : public QObject {
public:
    SlowClient(const QString &from, quint16 port, bool greeting, bool comesBack)
        : from_(from), port_(port), greeting_(greeting), comesBack_(comesBack)
    {
        connect(&s_, &QTcpSocket::disconnected, this, &SlowClient::again);
        connect(&s_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                again();
        });
        open();
    }
    void trickle()
    {
        if (s_.state() == QAbstractSocket::ConnectedState)
            s_.write(greeting_ ? "\r\n" : "X: y\r\n");
    }
    bool connected() const { return s_.state() == QAbstractSocket::ConnectedState; }
    int dropped = 0;

private:
    void open()
    {
        s_.bind(QHostAddress(from_));
        s_.connectToHost(QHostAddress::LocalHost, port_);
        s_.write(greeting_ ? "\r\n" : "GET /zvonok/spisok.ini HTTP/1.1\r\n");
    }
    void again()
    {
        if (closing_)
            return;
        closing_ = true;
        ++dropped;
        s_.abort();
        closing_ = false;
        if (comesBack_)
            QTimer::singleShot(0, this, [this] { open(); });
    }
    QTcpSocket s_;
    QString from_;
    quint16 port_;
    bool greeting_;
    bool comesBack_;
    bool closing_ = false;
};

// Slow connections from many addresses, each under the per-address limit, hold every slot while
// classrooms, each from an address of its own, greet and download the list.
void underSlowCrowd(Ports ports, int addresses, int perAddress, bool comeBack, int classrooms)
{
    std::vector<std::unique_ptr<SlowClient>> slow;
    for (int a = 0; a < addresses; ++a)
        for (int i = 0; i < perAddress; ++i)
            slow.push_back(std::make_unique<SlowClient>(QStringLiteral("127.2.%1.%2").arg(a / 250).arg(1 + a % 250),
                                                        i % 2 ? ports.http : ports.tcp, i % 2 == 0, comeBack));
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (const auto &s : slow)
            s->trickle();
    });
    trickle.start(2000);
    waitFor([] { return false; }, 2000);
    const auto connected = [&] {
        return std::count_if(slow.cbegin(), slow.cend(), [](const auto &s) { return s->connected(); });
    };
    const auto dropped = [&] {
        int n = 0;
        for (const auto &s : slow)
            n += s->dropped;
        return n;
    };
    const long long connectedBefore = connected();
    const int droppedBefore = dropped();

    int served = 0, finished = 0;
    double worstMs = 0, worstGreetingMs = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < classrooms; ++i) {
        const QString from = QStringLiteral("127.3.%1.%2").arg(i / 250).arg(1 + i % 250);
        const auto greeted = [=, &served, &finished, &worstMs, &worstGreetingMs, &clock](double ms) {
            if (ms < 0) {
                ++finished;
                return;
            }
            worstGreetingMs = std::max(worstGreetingMs, ms);
            new Exchange(from, ports.http, get("/zvonok/spisok.ini"), false, [&](double ms) {
                ++finished;
                if (ms >= 0) {
                    ++served;
                    worstMs = std::max(worstMs, clock.nsecsElapsed() / 1e6);
                }
            });
        };
        new Exchange(from, ports.tcp, zv::greeting(), true, greeted);
    }
    waitFor([&] { return finished == classrooms; }, 3 * kClassroomPatienceMs);
    std::printf("%d slow connections from %d addresses%s (%lld connected when the classrooms started, dropped %d "
                "times meanwhile): %d of %d classrooms served (greeting and list), worst wait %.0f ms (for the "
                "greeting's reply %.0f ms)\n",
                addresses * perAddress, addresses, comeBack ? ", back at once when dropped" : "", connectedBefore,
                dropped() - droppedBefore, served, classrooms, worstMs, worstGreetingMs);
}
QByteArray postReport(int i)
{
    zv::StatusReport r;
    r.name = QStringLiteral("Кабинет %1").arg(i);
    r.version = QStringLiteral("1.0.5");
    r.serverSource = true;
    r.copyAgeSeconds = 60;
    r.scheme = QStringLiteral("Первая смена");
    r.dayKind = QStringLiteral("обычный");
    r.lastBell = zv::JournalEntry{QDateTime::currentDateTime().addSecs(-30), {}, QStringLiteral("begin"), {},
                                  QStringLiteral("звучит"), 40 + i % 50};
    r.expectedBell = r.lastBell->when;
    r.audioOutput = QStringLiteral("Встроенное аудио Аналоговый стерео");
    r.clockOffsetMs = i % 7 * 100;
    r.trouble = QStringLiteral("Сервер недоступен.").repeated(10);
    r.intervalSeconds = 1500;
    const QByteArray body = zv::encodeStatusReport(r);
    return "POST /status HTTP/1.1\r\nHost: school\r\nAuthorization: Basic " + QByteArray("school:" + kPassword).toBase64()
           + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
           + body;
}

// Every classroom sends its report at once, each from its own address; then the office loads the page.
void reportsAtOnce(Ports ports, int classrooms)
{
    Tally posts;
    int finished = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < classrooms; ++i)
        new Exchange(QStringLiteral("127.4.%1.%2").arg(i / 250).arg(1 + i % 250), ports.http, postReport(i), false,
                     [&](double ms) {
                         posts.add(ms);
                         ++finished;
                     });
    waitFor([&] { return finished == classrooms; }, 60000);
    const double s = clock.nsecsElapsed() / 1e9;
    std::printf("%4d classrooms reporting at once: %.2f s; reports %d of %d taken (%.0f/s), worst wait %.0f ms\n", classrooms,
                s, posts.answered, classrooms, posts.answered / s, posts.worstMs);
    for (const QByteArray &page : {QByteArray("/status"), QByteArray("/status.json")}) {
        QTcpSocket s;
        QByteArray answer;
        bool closed = false;
        QObject::connect(&s, &QTcpSocket::connected, [&] { s.write(get(page)); });
        QObject::connect(&s, &QTcpSocket::readyRead, [&] { answer += s.readAll(); });
        QObject::connect(&s, &QTcpSocket::disconnected, [&] { closed = true; });
        QElapsedTimer pageClock;
        pageClock.start();
        s.connectToHost(QHostAddress::LocalHost, ports.http);
        waitFor([&] { return closed; }, 30000);
        std::printf("     GET %s with %d classrooms: %s in %.0f ms, %lld KiB\n", page.constData(), classrooms,
                    answer.startsWith("HTTP/1.1 200 ") ? "answered" : "NOT answered", pageClock.nsecsElapsed() / 1e6,
                    static_cast<long long>(answer.size() / 1024));
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : app.applicationDirPath() + "/zvonok-server";
    QTemporaryDir school;
    QDir().mkpath(school.filePath("zvonok"));
    const auto write = [&](const QString &name, const QByteArray &bytes, QFileDevice::Permissions mode = {}) {
        QFile f(school.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        if (mode)
            f.setPermissions(mode);
    };
    write("zvonok/spisok.ini", "\r\n\r\n---\r\n\r\n\r\n---\r\nshift\r\n");
    write("zvonok/shift.ini", QByteArray("8:00:8:45:45:10:").repeated(7).append("\r\n").repeated(10));
    write("password", kPassword + "\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    server.start(program, {"--folder", school.path(), "--listen", "127.0.0.1", "--tcp-port", "0", "--http-port", "0",
                           "--user", "school", "--password-file", school.filePath("password")});
    QByteArray said;
    Ports ports;
    const QRegularExpression portsText("TCP port (\\d+), HTTP on port (\\d+)");
    waitFor([&] {
        said += server.readAllStandardError();
        const auto m = portsText.match(QString::fromLocal8Bit(said));
        if (m.hasMatch())
            ports = {quint16(m.captured(1).toUInt()), quint16(m.captured(2).toUInt())};
        return m.hasMatch() || server.state() == QProcess::NotRunning;
    }, 10000);
    if (!ports.tcp) {
        std::fprintf(stderr, "%s did not start: %s\n", qPrintable(program), said.constData());
        return 1;
    }
    // The server's request log is not part of the figures.
    QObject::connect(&server, &QProcess::readyReadStandardError, [&] { server.readAllStandardError(); });
    // This side holds many sockets; the server keeps the limit it started with.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    std::printf("%s on loopback\n", qPrintable(program));
    for (int classrooms : {100, 500}) {
        crowd(ports, classrooms);
        waitFor([] { return false; }, 1000);
    }
    underSlowClients(ports);
    waitFor([] { return false; }, 6000);   // the slow connections above go at their deadline
    for (const bool comeBack : {false, true}) {
        underSlowCrowd(ports, 200, 10, comeBack, 100);
        waitFor([] { return false; }, 6000);
    }
    for (int classrooms : {500, 1000})
        reportsAtOnce(ports, classrooms);
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
