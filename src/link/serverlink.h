#pragma once
// The link to the school server: greets it over TCP, takes the HTTP port and credentials from its
// reply, downloads the scheme list and every scheme over HTTP into server/, and refreshes them.
// Everything is asynchronous: the engine's tick, the strip and the menus never wait for the network.
#include "core/programpaths.h"
#include "link/linktrouble.h"
#include "link/pagefetch.h"
#include "link/serverproto.h"

#include <QDateTime>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace zv {

class ServerLink : public QObject {
    Q_OBJECT
public:
    // Intervals in milliseconds; tests shorten them.
    struct Timing {
        int connectMs = 400;          // connect time-out
        int pollMs = 200;             // reply poll (replyPollTimer_)
        int replyMs = 10000;          // from the greeting to a complete reply
        int retryMs = 10000;          // after a failed connection or greeting (exchangeTimer_)
        int refreshMs = 1500000;      // after a successful connection (exchangeTimer_): 25 minutes
        int stallMs = 15000;          // an HTTP transfer without a byte for this long has timed out
        int transferLimitMs = 600000; // the longest an HTTP transfer may take
    };
    enum class State { Idle, Retrying, AwaitingReply, RefreshWait };

    explicit ServerLink(const QString &programDir, QObject *parent = nullptr);
    void setTiming(const Timing &t) { timing_ = t; }
    // The limits of an HTTP transfer of at most `maxBytes`.
    FetchLimits limits(qint64 maxBytes) const { return {maxBytes, timing_.stallMs, timing_.transferLimitMs}; }

    // The server source is applied (start-up, settings saved, "Обновить"): a new exchange at once.
    // With `keepList` the schemes loaded from server/ keep ringing until the new ones are all in;
    // otherwise a complete copy stored earlier rings meanwhile.
    void start(const QString &ip, const QString &port, bool keepList = false);
    // The local source is applied: everything stops.
    void stop();

    State state() const { return state_; }
    bool downloading() const { return fetch_.running(); }
    // A list with schemes came in this run, from the server or as a stored copy.
    bool hasList() const { return hasList_; }
    bool onStoredCopy() const { return hasList_ && !fresh_; }
    // The HTTP port and credentials of the last reply, for the pages the server also serves.
    const ServerReply &credentials() const { return reply_; }

signals:
    void noServerData();                                       // address or port empty: nothing is tried
    void waiting();                                            // cannot connect and no list: the bells wait
    void listMissing();                                        // the list cannot be downloaded and no list yet
    void refreshing();                                         // a new list is about to be loaded: remember the scheme in use
    void listStored(const QStringList &refused);               // server/ holds a fresh list: load it
    void storedCopyLoaded();                                   // ring from the list stored earlier in server/
    void storedCopyInUse(const QDateTime &when);               // the server is away: the stored list rings
    void trouble(zv::LinkTrouble kind, const QString &text);   // a refresh failed; loaded schemes ring on
    void troubleGone();                                        // the server answered and served the list
    void problem(const QString &text);                         // something the user should know (no secrets)
    void stateChanged(zv::ServerLink::State state);            // for timing the exchange from outside

private:
    void connectToServer();
    void sendLine(const QByteArray &line);
    void pollReply();
    void onExchangeDue();
    void closeConnection();
    void connected();
    void exchangeFailed(LinkTrouble why);
    void setState(State s);

    // HTTP: the list, then each scheme, one request at a time; stored once all are in.
    void fetched(const FetchResult &r);
    void nextScheme();
    void storeAll();
    void listFailed(const FetchResult &r);
    bool loadStoredCopy();
    void abortDownload();

    ProgramPaths paths_;
    Timing timing_;
    State state_ = State::Idle;
    QString ip_, port_;
    QTcpSocket sock_;
    QTimer connectTimer_, replyTimer_, replyPollTimer_, exchangeTimer_;
    QByteArray received_;   // the greeting reply so far
    PageFetch fetch_;
    ServerReply reply_;
    quint16 httpPort_ = 0;
    QString fetching_;      // the scheme asked for; empty while the list is
    QByteArray listBytes_;
    bool listNamesSchemes_ = false;   // the downloaded list, as screened, names a scheme
    QList<QPair<QString, QByteArray>> schemes_;   // downloaded, not yet stored
    // The school's calendar files, fetched after the schemes one after the other (kanikuly.ini,
    // then osobye.ini): each stored, removed (the server has none) or left as stored earlier (the
    // server could not be asked, or sent what the program could not read).
    struct CalendarFile {
        QString name;
        QString (*refusal)(const QByteArray &bytes);   // why received bytes cannot serve, or empty
        QString keptNote, noneNote;                    // what rings instead of refused bytes
        enum class Update { Keep, Store, Remove } update = Update::Keep;
        QByteArray bytes;
        QString refused;        // why the file downloaded in this exchange is not stored
        QString toldRefused;    // the refusal told, once per start of the link
    };
    void calendarFetched(CalendarFile &file, const FetchResult &r);
    void nextCalendarFile();
    // Stores or removes one; returns the notes for the user, with `writeErrors` added to.
    QStringList storeCalendarFile(CalendarFile &file, QStringList &writeErrors);
    QList<CalendarFile> calendar_;
    int fetchingCalendar_ = -1;    // the calendar file asked for, or -1
    QStringList pending_, refused_, toldRefused_;
    bool hasList_ = false;   // the list view holds schemes
    bool fresh_ = false;     // and they came from the server in this run
    QDateTime storedWhen_;   // when the stored copy in use was written
};

} // namespace zv
