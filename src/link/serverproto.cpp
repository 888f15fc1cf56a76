/*
 * Builds and reads the messages a classroom and the school server exchange, makes the download
 * URLs, and turns a downloaded body into the bytes to store. For a reply, checkReply decides
 * whether enough has arrived and calls parseReply to split it; the port field then passes
 * httpPortNumber before it can go into serverUrl. storedBytes settles a body's encoding, and
 * screenList sorts the names in stored bytes into accepted and refused. Nothing is kept between
 * calls but constant tables built on first use.
 */
#include "link/serverproto.h"

#include "core/textfile.h"
#include "core/schemes.h"
#include "core/schemelist.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace zv {

QByteArray greeting()
{
    return QByteArrayLiteral("conecZvon\r\n");
}

std::optional<ServerReply> parseReply(const QByteArray &received)
{
    // ASCII: every byte above 127 reads as the replacement character.
    QString text;
    text.reserve(received.size());
    for (char c : received)
        text += static_cast<uchar>(c) > 127 ? QChar(QChar::ReplacementCharacter) : QChar(QLatin1Char(c));
    if (!text.startsWith(QLatin1String("conec")))
        return std::nullopt;
    QString rest = text.mid(5);
    // A field is the text before the next "$"; with no "$" left it and all later fields are empty.
    const auto field = [&rest] {
        const qsizetype p = rest.indexOf(QLatin1Char('$'));
        if (p < 0)
            return QString();
        QString f = rest.left(p);
        rest.remove(0, p + 1);
        return f;
    };
    QString fields[10];
    for (QString &f : fields)
        f = field();
    return ServerReply{fields[1], fields[8], fields[9]};
}

QByteArray buildReply(quint16 httpPort, const QString &user, const QString &password)
{
    // The six extra "$" leave fields 2 to 7 empty, so user and password land in 8 and 9. Field 0,
    // between "conec" and the first "$", is empty too, which makes ten "$" in all, the count
    // checkReply waits for.
    return "conec$" + QByteArray::number(httpPort) + "$" + QByteArray(6, '$') + user.toLatin1() + "$"
           + password.toLatin1() + "$";
}

QByteArray encodePath(const QString &path)
{
    // Printable ASCII stays except the listed characters; "%" is handled below.
    static const QByteArray kept = [] {
        const QByteArray encoded("*<>#%\"{}|\\^[]`+");
        QByteArray k;
        for (int c = '!'; c <= 127; ++c)
            if (!encoded.contains(char(c)))
                k += char(c);
        return k;
    }();
    const QByteArray utf8 = path.toUtf8();
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // An existing escape is copied whole and the text before it encoded: "a%20b%" gives "a",
        // "%20", then "b%25", as the last "%" has no two hex digits after it.
        if (utf8[i] == '%' && i + 2 < utf8.size() && isxdigit(uchar(utf8[i + 1])) && isxdigit(uchar(utf8[i + 2]))) {
            out += utf8.mid(from, i - from).toPercentEncoding(kept);
            out += utf8.mid(i, 3);
            from = i + 3;
            i += 2;
        }
    }
    out += utf8.mid(from).toPercentEncoding(kept);
    return out;
}

std::optional<quint16> httpPortNumber(const QString &field)
{
    // Refuses the signs and blanks toInt would accept; five digits at most cannot overflow an int.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(field).hasMatch())
        return std::nullopt;
    const int port = field.toInt();
    // Tested before the narrowing: 65536 would become port 0.
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

ReplyCheck checkReply(const QByteArray &received)
{
    // Only the bytes received so far are compared, so "con" or nothing yet is incomplete, while
    // "http" is refused without waiting for more.
    const QByteArray head("conec");
    if (!head.startsWith(received.left(head.size())))
        return {ReplyCheck::Refused, {}};
    if (received.size() < head.size() || received.mid(head.size()).count('$') < 10)
        return {ReplyCheck::Incomplete, {}};
    // Cannot be empty here: the checks above proved that all of "conec" has arrived.
    const ServerReply r = *parseReply(received);
    if (!httpPortNumber(r.portHttp))
        return {ReplyCheck::Refused, {}};
    return {ReplyCheck::Complete, r};
}

QUrl serverUrl(const QString &ip, quint16 port, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(ip);
    url.setPort(port);
    // The path is already percent-encoded; the default decoded mode would turn each "%" into
    // "%25".
    url.setPath(QString::fromLatin1(encodePath(path)), QUrl::TolerantMode);
    return url;
}

QUrl listUrl(const QString &ip, quint16 port)
{
    return serverUrl(ip, port, QStringLiteral("/zvonok/spisok.ini"));
}

QUrl schemeUrl(const QString &ip, quint16 port, const QString &name)
{
    return serverUrl(ip, port, QStringLiteral("/zvonok/") + name + QStringLiteral(".ini"));
}

QString refusedNameReason(const QString &name)
{
    return schemeFileNameProblem(name);
}

std::optional<QString> declaredText(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression charsetParam(QStringLiteral("(?:^|;)\\s*charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const auto m = charsetParam.match(QString::fromLatin1(contentType));
    if (!m.hasMatch())
        return std::nullopt;
    QStringDecoder dec(m.captured(1).toLatin1().constData());
    if (!dec.isValid())
        return std::nullopt;
    return QString(dec.decode(body));
}

QByteArray storedBytes(const QByteArray &body, const QByteArray &contentType)
{
    const std::optional<QString> text = declaredText(body, contentType);
    return (text ? toAnsi(*text) : body) + "\r\n";
}

ListNames screenList(const QByteArray &stored)
{
    // Returned as it is on failure: not readable, which differs from a readable list without
    // names.
    ListNames r;
    QStringList lines;
    if (!linesOf(stored, lines).isEmpty())
        return r;
    r.readable = true;
    // The names as the program's list reader sees them.
    SchemeListFile f;
    schemeListFromLines(f, lines, {});
    r.accepted = f.names;
    r.refused = f.refused;
    return r;
}

} // namespace zv
