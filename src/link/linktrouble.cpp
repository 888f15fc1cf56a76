/*
 * Gives a failure its message and keeps a set of the kinds already reported. The two parts share
 * no state.
 */
#include "link/linktrouble.h"

namespace zv {

// An address whose path holds an escape such as %20 comes through unchanged, since arg() looks for
// markers only in the sentence and not in the text it inserts.
QString troubleText(LinkTrouble trouble, const QString &address)
{
    switch (trouble) {
    case LinkTrouble::None:
        return {};
    case LinkTrouble::NotFound:
        return QStringLiteral("Файл не найден на сервере: %1").arg(address);
    case LinkTrouble::NoAccess:
        return QStringLiteral("Нет доступа к серверу: %1\nСервер не принял имя пользователя или пароль.").arg(address);
    case LinkTrouble::TimedOut:
        return QStringLiteral("Сервер не ответил вовремя: %1").arg(address);
    case LinkTrouble::Refused:
        return QStringLiteral("Сервер отказал в подключении: %1").arg(address);
    case LinkTrouble::Unreachable:
        return QStringLiteral("Сервер недоступен: %1").arg(address);
    case LinkTrouble::BadReply:
        return QStringLiteral("Сервер прислал ответ, который программа не понимает: %1").arg(address);
    case LinkTrouble::TooLarge:
        return QStringLiteral("Ответ сервера слишком большой и не принят: %1").arg(address);
    case LinkTrouble::Redirected:
        return QStringLiteral("Сервер отправил запрос на другой адрес, программа туда не переходит: %1").arg(address);
    case LinkTrouble::ServerError:
        return QStringLiteral("Сервер ответил ошибкой: %1").arg(address);
    }
    return {};
}

// After allGone(), the calls TimedOut, TimedOut, Refused, TimedOut return true, false, true,
// false: the whole set counts, not just the last kind. None is neither told nor stored.
bool TroubleMemory::tell(LinkTrouble trouble)
{
    if (trouble == LinkTrouble::None || told_.contains(int(trouble)))
        return false;
    told_.insert(int(trouble));
    return true;
}

} // namespace zv
