/*
 * Holds the text rules of the exchange as functions that keep no state between calls. A received
 * reply goes through parseReply(), whose port goes into listUrl(); the downloaded body passes
 * storedBytes() and then screenList(), and each accepted name goes into schemeUrl(). buildReply()
 * is the counterpart of parseReply() and must keep the same field positions. The number and
 * address checks at the end share wholeNumber().
 */
#include "server/serverproto.h"

#include "engine/textfile.h"
#include "settings/schemes.h"
#include "settings/spisok.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace zv {

QByteArray greeting()
{
    return QByteArrayLiteral("conecZvon\r\n");
}

// Checks the prefix but not the fields: "conec" alone is still a reply, with port, user and
// password empty.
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
        // A field must be closed by its own "$": "conec$8080" gives an empty port, because nothing
        // ends the number.
        if (p < 0)
            return QString();
        QString f = rest.left(p);
        rest.remove(0, p + 1);
        return f;
    };
    QString fields[10];
    for (QString &f : fields)
        f = field();
    // The text before the first "$" is field 0, so the port is field 1; user and password are
    // fields 8 and 9, and the others are ignored.
    return ServerReply{fields[1], fields[8], fields[9]};
}

// For port 8080, user "u" and password "p" this gives "conec$8080$$$$$$$u$p$". The six extra signs
// are the empty fields 2 to 7. A "$" inside user or password would shift the fields, and
// characters beyond ASCII do not come back unchanged.
QByteArray buildReply(quint16 httpPort, const QString &user, const QString &password)
{
    return "conec$" + QByteArray::number(httpPort) + "$" + QByteArray(6, '$') + user.toLatin1() + "$"
           + password.toLatin1() + "$";
}

QString listUrl(const QString &ip, const QString &portHttp)
{
    return QStringLiteral("http://") + ip + QLatin1Char(':') + portHttp + QStringLiteral("/zvonok/spisok.ini");
}

// Percent-encodes the UTF-8 form of a path but leaves escapes already in it alone: "/a b%20%z"
// becomes "/a%20b%20%25z", since "%z" is no escape.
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
        if (utf8[i] == '%' && i + 2 < utf8.size() && isxdigit(uchar(utf8[i + 1])) && isxdigit(uchar(utf8[i + 2]))) {
            out += utf8.mid(from, i - from).toPercentEncoding(kept);
            out += utf8.mid(i, 3);
            // from marks the first byte not yet copied. Together with the loop's own step, i moves
            // past the whole escape, so its digits are not looked at again.
            from = i + 3;
            i += 2;
        }
    }
    out += utf8.mid(from).toPercentEncoding(kept);
    return out;
}

QByteArray schemeUrl(const QString &ip, const QString &portHttp, const QString &name)
{
    return "http://" + ip.toLatin1() + ":" + portHttp.toLatin1()
           + encodePath(QStringLiteral("/zvonok/") + name + QStringLiteral(".ini"));
}

// Returns the first reason found, or an empty string for a name that can become a file in the
// server folder. Empty names are not refused here; screenList() skips them earlier.
QString refusedNameReason(const QString &name)
{
    if (namesListFile(name))
        return QStringLiteral("совпадает с именем файла списка");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("выходит за папку server");
    // Refusing both slashes keeps the file inside the folder, as the name is joined to its path
    // unchanged.
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("содержит управляющий символ");
        if (QStringLiteral("<>:\"/\\|?*").contains(c))
            return QStringLiteral("содержит недопустимый символ «%1»").arg(c);
    }
    if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        return QStringLiteral("оканчивается пробелом или точкой");
    // Device names Windows reserves, with or without an extension.
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "com1" and "COM1.old" are refused while "com10" passes, because after the device name only a
    // dot may follow.
    if (device.match(name).hasMatch())
        return QStringLiteral("зарезервировано в Windows");
    // The program's list reader skips longer names.
    if (name.size() > kMaxNameChars)
        return QStringLiteral("слишком длинное");
    return {};
}

// Returns nothing when no charset is declared or Qt has no decoder for it; storedBytes() then
// keeps the bytes as received.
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
    // The line end is added even if the body already ends with one, so the last line is closed in
    // either case.
    return (text ? toAnsi(*text) : body) + "\r\n";
}

ListNames screenList(const QByteArray &stored)
{
    ListNames r;
    // The lines as the program's reader splits them, keeping each line's own ending.
    QList<QByteArray> lines = stored.split('\n');
    // n counts lines from 1. The first six lines pass through untouched, and so does whatever
    // follows the last permitted scheme line.
    for (qsizetype n = 7; n <= 6 + kMaxSchemes && n <= lines.size(); ++n) {
        QByteArray &line = lines[n - 1];
        const bool cr = line.endsWith('\r');
        const QString name = fromAnsi(cr ? line.chopped(1) : line);
        if (name.isEmpty())
            continue;
        const QString why = refusedNameReason(name);
        if (why.isEmpty()) {
            r.accepted << name;
        } else {
            r.refused << QStringLiteral("«%1»: %2").arg(name, why);
            // A refused line is emptied rather than removed, so the names after it keep their line
            // numbers.
            line = cr ? QByteArray("\r") : QByteArray();
        }
    }
    r.stored = lines.join('\n');
    return r;
}

// Signs and leading zeros pass, as in "+5" or "007"; an empty string does not.
bool chis(const QString &s)
{
    const std::optional<qint64> v = wholeNumber(s);
    return v && *v >= 0 && *v <= 255;
}

bool IpRes(const QString &s0)
{
    // The added dot closes the last number, so all four are cut out the same way.
    QString s = s0 + QLatin1Char('.');
    QString oct[4];
    for (QString &o : oct) {
        const qsizetype p = s.indexOf(QLatin1Char('.'));
        o = p < 0 ? QString() : s.left(p);
        if (p >= 0)
            s.remove(0, p + 1);
    }
    if (oct[0].size() + oct[1].size() + oct[2].size() + oct[3].size() + 3 != s0.size())
        return false;
    for (const QString &o : oct)
        if (!chis(o))
            return false;
    return true;
}

std::optional<qint64> wholeNumber(const QString &s)
{
    // The pattern comes first because toInt() alone would also take spaces around the number.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint32 v = s.toInt(&ok, 10);   // a 32-bit integer, as the settings read it
    // A value beyond 32 bits, such as 3000000000, counts as no number although the return type
    // could hold it.
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace zv
