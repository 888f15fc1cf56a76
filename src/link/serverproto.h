#pragma once
// The school server's protocol: the TCP greeting and its reply, the download URLs, the names the
// server may give, the address check of the settings, and how a downloaded body is stored.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace zv {

constexpr qsizetype kMaxReplyBytes = 64 * 1024;   // a greeting reply larger than this is refused
constexpr qsizetype kMaxBodyBytes = 1024 * 1024;  // a list or scheme body larger than this is refused

// "conecZvon" and CR LF: what the client sends after each connection.
QByteArray greeting();

struct ServerReply {
    QString portHttp;   // field 1
    QString user;       // field 8
    QString password;   // field 9
};

// The reply as received: ASCII, "conec" (exact case), then fields each ended by "$".
// Returns nothing when the text does not begin with "conec".
std::optional<ServerReply> parseReply(const QByteArray &received);

// The HTTP port of a reply's field 1: decimal digits only, 1 to 65535.
std::optional<quint16> httpPortNumber(const QString &field);

// How far a greeting reply received so far has come. A reply is complete once "$" ends its field 9;
// it is refused when it cannot begin with "conec" or its port is not a port.
struct ReplyCheck {
    enum Status { Incomplete, Complete, Refused } status;
    ServerReply reply;   // when complete
};
ReplyCheck checkReply(const QByteArray &received);

// The reply a school server sends: its HTTP port and credentials in fields 1, 8 and 9.
QByteArray buildReply(quint16 httpPort, const QString &user, const QString &password);

// http://ip:port + path, the path percent-encoded by encodePath.
QUrl serverUrl(const QString &ip, quint16 port, const QString &path);
QUrl listUrl(const QString &ip, quint16 port);
// The scheme's URL with its path percent-encoded (UTF-8, upper-case hex): every byte below "!"
// or above 127 and each of * < > # % " { } | \ ^ [ ] ` +; a "%" before two hex digits stays.
QUrl schemeUrl(const QString &ip, quint16 port, const QString &name);
QByteArray encodePath(const QString &path);

// Why a name from the server's list may not become a file in server/, or empty when it may:
// the settings' own rule.
QString refusedNameReason(const QString &name);

// The text of a body whose Content-Type declares a charset the program knows; nothing otherwise.
std::optional<QString> declaredText(const QByteArray &body, const QByteArray &contentType);

// The bytes stored for a downloaded body. Without a declared charset the bytes are kept as they
// are (the files are Windows-1251); with one the text is decoded and stored as Windows-1251.
// A charset the program does not know keeps the bytes as they are. One CR LF is appended.
QByteArray storedBytes(const QByteArray &body, const QByteArray &contentType);

struct ListNames {
    bool readable = false;  // the program could read these bytes as its stored list
    QStringList accepted;   // names to download, in list order
    QStringList refused;    // "«name»: reason" for each refused name
};
// Reads the names of a list as the program reads its stored list (Windows-1251, lines 7 to 16).
// Bytes the list reader would refuse (too big, a line too long) are not readable and name nothing.
ListNames screenList(const QByteArray &stored);

} // namespace zv
