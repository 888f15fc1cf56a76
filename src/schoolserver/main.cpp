// zvonok-server: the school server for the classroom bell informers.
#include "schoolserver/schoolserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Prints the reason and hands back exit code 2, so main can stop with one return before the event
// loop starts.
int fail(const QString &text)
{
    std::fprintf(stderr, "zvonok-server: %s\n", text.toLocal8Bit().constData());
    return 2;
}

// SIGTERM and SIGINT end the event loop, so the board of classrooms is written before the end.
int signalPipe[2] = {-1, -1};
// Runs in signal context, where Qt may not be called, so it only writes one byte to wake the event
// loop. The byte's value means nothing.
void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
}
void quitOnStopSignals(QCoreApplication &app)
{
    // Without the pair no handler is installed, and the signals keep their default action of
    // ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // Watches the end opposite to the one the handler writes to. A signal that comes before
    // app.exec() is not lost: its byte waits in the socket until the loop runs.
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls that can be restarted go on after the signal instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    // Installed last, when the socket pair and its notifier exist, so the handler does not write
    // to descriptor -1.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Sets out even when it returns false, so the caller must test the result: 70000 leaves 4464
// there. 0 is allowed and lets the system choose a free port.
bool port(const QString &text, quint16 &out)
{
    bool ok = false;
    const uint v = text.toUInt(&ok);
    out = quint16(v);
    return ok && v <= 65535;
}
} // namespace

// Turns the command line into Options, then starts the server and runs the event loop until a stop
// signal. Mistakes visible in the arguments alone are reported here under the option's name;
// whether the folder exists and the account is usable is left to listen().
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zvonok-server"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Serves one folder to the classroom bell informers: zvonok/spisok.ini, zvonok/<name>.ini,\n"
        "zvonok/kanikuly.ini and zvonok/osobye.ini,\n"
        "and raspisanie/<date>.ini and menu/<date>.ini for the viewers, by HTTP GET with basic\n"
        "authentication; answers their greeting on the TCP port with the HTTP port and credentials.\n"
        "Keeps the classrooms' reports (POST /status) and shows them at /status and /status.json;\n"
        "/health answers without credentials."));
    p.addHelpOption();
    const QCommandLineOption root({QStringLiteral("d"), QStringLiteral("folder")}, QStringLiteral("Folder to serve."),
                                  QStringLiteral("dir"));
    const QCommandLineOption tcp({QStringLiteral("t"), QStringLiteral("tcp-port")},
                                 QStringLiteral("TCP port of the greeting, set as \"Порт\" in the classrooms (default 5100)."),
                                 QStringLiteral("port"), QStringLiteral("5100"));
    const QCommandLineOption http({QStringLiteral("p"), QStringLiteral("http-port")},
                                  QStringLiteral("HTTP port (default 5180)."), QStringLiteral("port"), QStringLiteral("5180"));
    const QCommandLineOption listen({QStringLiteral("l"), QStringLiteral("listen")},
                                    QStringLiteral("Address to listen on (default: all)."), QStringLiteral("address"));
    const QCommandLineOption user({QStringLiteral("u"), QStringLiteral("user")}, QStringLiteral("HTTP user name."),
                                  QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("HTTP password (visible to other users of this computer; prefer --password-file)."),
                                      QStringLiteral("password"));
    const QCommandLineOption passwordFile(
        QStringLiteral("password-file"),
        QStringLiteral("File whose first line is the HTTP password: a regular file only its owner may change and only "
                       "its owner (and group) read, owned by root when the server runs as root."),
        QStringLiteral("file"));
    const QCommandLineOption stateDir(
        QStringLiteral("state-dir"),
        QStringLiteral("Folder where the latest report of each classroom is kept across restarts (the page /status "
                       "shows them); without it they are kept in memory only."),
        QStringLiteral("dir"));
    p.addOptions({root, tcp, http, listen, user, password, passwordFile, stateDir});
    // Ends the program itself for --help or an unknown option, so the code below sees only options
    // it knows.
    p.process(app);
    // Catches a folder given without -d, which would otherwise be ignored.
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1' (see --help)").arg(p.positionalArguments().first()));

    zv::SchoolServer::Options o;
    o.root = p.value(root);
    if (o.root.isEmpty())
        return fail(QStringLiteral("--folder is needed (see --help)"));
    // The default goes through the same check, as it is text like a typed value.
    if (!port(p.value(tcp), o.tcpPort))
        return fail(QStringLiteral("--tcp-port must be a number from 0 to 65535"));
    if (!port(p.value(http), o.httpPort))
        return fail(QStringLiteral("--http-port must be a number from 0 to 65535"));
    if (p.isSet(listen) && !o.address.setAddress(p.value(listen)))
        return fail(QStringLiteral("--listen: '%1' is not an IP address").arg(p.value(listen)));
    o.user = p.value(user);
    // Refused rather than letting one silently win over the other.
    if (p.isSet(password) && p.isSet(passwordFile))
        return fail(QStringLiteral("give either --password or --password-file"));
    if (p.isSet(passwordFile)) {
        // Checked before it is opened: opening a FIFO waits for a writer.
        if (const QString problem = zv::SchoolServer::passwordFileProblem(p.value(passwordFile)); !problem.isEmpty())
            return fail(problem);
        QFile f(p.value(passwordFile));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the password file %1: %2").arg(f.fileName(), f.errorString()));
        // Takes at most 4096 bytes of the first line and drops its line end and the blanks around
        // the password. An empty first line gives an empty password, which listen() refuses, as it
        // does when neither password option is given.
        o.password = QString::fromUtf8(f.readLine(4096)).trimmed();
    } else {
        o.password = p.value(password);
    }
    o.stateDir = p.value(stateDir);
    // An empty folder means "keep in memory only" to the server, so an option given with an empty
    // value, such as from an unset shell variable, is refused instead of quietly losing the
    // reports at restart.
    if (p.isSet(stateDir) && o.stateDir.isEmpty())
        return fail(QStringLiteral("--state-dir needs a folder"));
    // Declared after app, so it is destroyed first, while the Qt application still exists.
    zv::SchoolServer server;
    quitOnStopSignals(app);
    // Opens both ports or returns the reason as text; empty means it is serving.
    if (const QString err = server.listen(o); !err.isEmpty())
        return fail(err);
    // The ports are asked of the server, not taken from the options, because with 0 the real
    // number is known only after listening.
    std::fprintf(stderr, "zvonok-server: serving %s; greeting on TCP port %u, HTTP on port %u\n",
                 o.root.toLocal8Bit().constData(), server.tcpPort(), server.httpPort());
    std::fflush(stderr);
    // A stop signal makes this return 0, and main then leaves normally, so the server's destructor
    // runs.
    return app.exec();
}
