// The reply a classroom reads after its greeting, as it arrives piece by piece.
#include "link/serverproto.h"

#include <cstdint>
#include <cstdlib>

namespace {
bool sameReply(const zv::ServerReply &a, const zv::ServerReply &b)
{
    return a.portHttp == b.portHttp && a.user == b.user && a.password == b.password;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte says where the first piece ends; the rest is the reply.
    const QByteArray received(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const zv::ReplyCheck whole = zv::checkReply(received);
    if (whole.status == zv::ReplyCheck::Complete) {
        const auto port = zv::httpPortNumber(whole.reply.portHttp);
        if (!port || *port == 0)
            std::abort();
        const auto parsed = zv::parseReply(received);
        if (!parsed || !sameReply(*parsed, whole.reply))
            std::abort();
    }
    // What a piece already decided, the rest of the reply does not change.
    const zv::ReplyCheck piece = zv::checkReply(received.left(received.size() * data[0] / 255));
    if (piece.status == zv::ReplyCheck::Refused && whole.status != zv::ReplyCheck::Refused)
        std::abort();
    if (piece.status == zv::ReplyCheck::Complete
        && (whole.status != zv::ReplyCheck::Complete || !sameReply(piece.reply, whole.reply)))
        std::abort();

    // A reply the school server builds from printable credentials reads back as they were.
    if (received.size() >= 2) {
        const quint16 httpPort = quint16(1 + (uchar(received[0]) << 8 | uchar(received[1])) % 65535);
        QString user, password;
        QString *into = &user;
        for (qsizetype i = 2; i < received.size(); ++i) {
            const char c = received[i];
            if (c == '\n')
                into = &password;
            else if (c > ' ' && c < 127 && c != '$')
                *into += QLatin1Char(c);
        }
        const zv::ReplyCheck built = zv::checkReply(zv::buildReply(httpPort, user, password));
        if (built.status != zv::ReplyCheck::Complete || built.reply.portHttp != QString::number(httpPort)
            || built.reply.user != user || built.reply.password != password)
            std::abort();
    }
    return 0;
}
