/*
 * Carries a one-line request and a one-line answer over a local socket. The running copy emits
 * showRequested() and then replies; the later start blocks in askToShow() until the reply or its
 * deadline.
 */
#include "ui/program/instancechannel.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace zv {

namespace {
const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");
// Longer than any request: a peer that sends more without a line break is not a later start.
constexpr qint64 kMaxRequest = 64;
} // namespace

InstanceChannel::InstanceChannel(QString socketPath, QObject *parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
    // Only the same user may connect; the option takes effect only if set before listen().
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
}

QString InstanceChannel::listen()
{
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_))
        return QStringLiteral("Повторный запуск программы не сможет показать её окно: %1").arg(server_.errorString());
    return {};
}

void InstanceChannel::onNewConnection()
{
    while (QLocalSocket *peer = server_.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // A request may arrive in pieces, so an incomplete line waits for the next readyRead.
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > kMaxRequest)
                    peer->abort();
                return;
            }
            if (peer->readLine(kMaxRequest) == kShow) {
                emit showRequested();
                peer->write(kShown);
            }
            // Bytes still waiting to be written are sent before the socket closes, so the answer
            // is not lost.
            peer->disconnectFromServer();
        });
    }
}

bool InstanceChannel::askToShow(const QString &socketPath, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    QLocalSocket socket;
    // The running copy may be between taking the session's lock and listening.
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        // A refused connection returns at once; the pause keeps the retries from spinning.
        QThread::msleep(100);
    }
    socket.write(kShow);
    socket.flush();
    QByteArray reply;
    // Connecting and reading share one deadline, so msecs limits the whole exchange.
    while (!reply.endsWith('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        reply += socket.read(kMaxRequest);
    return reply == kShown;
}

} // namespace zv
