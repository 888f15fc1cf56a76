#pragma once
// The link to the school server: greets it over TCP, takes the HTTP port and credentials from its
// reply, downloads the scheme list and every scheme over HTTP into server/, and refreshes them.
// Everything is asynchronous: the engine's tick, the strip and the menus never wait for the network.
#include "server/serverproto.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

class QNetworkReply;

namespace zv {

class ServerLink : public QObject {
    Q_OBJECT
public:
    // Intervals in milliseconds; tests shorten them.
    struct Timing {
        int connectMs = 400;         // connect time-out
        int pollMs = 200;            // reply poll (Timer1)
        int retryMs = 10000;         // after a failed attempt (Timer2)
        int refreshMs = 1500000;     // after a successful connection (Timer2): 25 minutes
        int transferMs = 15000;      // whole time one HTTP request may take
    };
    enum class State { Idle, Retrying, AwaitingReply, RefreshWait };

    explicit ServerLink(const QString &programDir, QObject *parent = nullptr);
    void setTiming(const Timing &t) { timing_ = t; }
    const Timing &timing() const { return timing_; }

    // The server source is applied (start-up, settings saved, "Обновить"): a new exchange at once.
    void start(const QString &ip, const QString &port);
    // The local source is applied: everything stops.
    void stop();

    State state() const { return state_; }
    bool downloading() const { return !current_.isNull(); }
    // A list with schemes came in this run, from the server or as a stored copy.
    bool hasList() const { return hasList_; }
    bool onStoredCopy() const { return hasList_ && !fresh_; }
    // The HTTP port and credentials of the last reply, for the pages the server also serves.
    const ServerReply &credentials() const { return reply_; }

signals:
    void noServerData();                       // address or port empty: nothing is tried
    void waiting();                            // cannot connect and no list: the bells wait
    void listMissing();                        // the list cannot be downloaded and no list yet
    void refreshing();                         // the refresh timer fired: remember the scheme in use
    void listStored(const QStringList &refused);   // server/ holds a fresh list: load it
    void storedCopyInUse(const QDateTime &when);   // the server is away: ring from the stored list
    void refreshFailed(const QString &why);    // a download failed while a list is loaded
    void problem(const QString &text);         // something the user should know (no secrets)
    void stateChanged(zv::ServerLink::State state);   // for timing the exchange from outside

private:
    void ServerConekt();
    void soobsen(const QByteArray &line);
    void Timer1Timer();
    void Timer2Timer();
    void TCPDis();
    void connected();
    void connectFailed();
    void setState(State s);

    // HTTP: one request at a time.
    using Done = std::function<void(bool ok, const QByteArray &body, const QByteArray &contentType, const QString &why)>;
    void get(const QByteArray &url, Done done);
    void listDone(bool ok, const QByteArray &body, const QByteArray &contentType, const QString &why);
    void nextScheme();
    void finishList();
    void listFailed(const QString &why);
    bool useStoredCopy();
    void abortDownload();

    QString folder_;
    Timing timing_;
    State state_ = State::Idle;
    QString ip_, port_;
    QTcpSocket sock_;
    QTimer connectTimer_, Timer1, Timer2;
    QNetworkAccessManager nam_;
    QPointer<QNetworkReply> current_;
    QTimer transferTimer_;
    ServerReply reply_;
    QStringList pending_, refused_, toldRefused_, writeErrors_;
    bool hasList_ = false;   // the list view holds schemes
    bool fresh_ = false;     // and they came from the server in this run
    quint64 generation_ = 0; // ends callbacks of an abandoned exchange
};

} // namespace zv
