/*
 * Keeps one password as a single line of text in a file and checks typed passwords against it.
 * setPassword() writes the line that hashLine() builds; check() reads it back, makes sure it can
 * be parsed, and derives the hash anew with the salt and iterations found in the line. The count
 * of wrong tries and the two deadlines, for waiting and for staying open, live only in memory and
 * are measured on clock_. Whether a password is set is asked of the file each time, so removing
 * the file takes effect at once.
 */
#include "day/passwordguard.h"

#include "core/textfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <memory>
#include <optional>

namespace zv {

namespace {
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr qint64 kMaxPasswordFileBytes = 4096;

// Both writing and checking go through here, so the two agree. Another digest or length would make
// every stored line fail.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kHashBytes);
}

struct Parsed {
    int iterations = 0;
    QByteArray salt, hash;
};

std::optional<Parsed> parse(const QByteArray &line)
{
    // trimmed() takes off the line end that setPassword() writes; left on, it would break the
    // strict base64 decoding of the last part. Base64 has no colon, so a good line splits into
    // exactly four.
    const QList<QByteArray> parts = line.trimmed().split(':');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256")
        return {};
    bool ok = false;
    Parsed p;
    p.iterations = parts[1].toInt(&ok);
    const auto salt = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3], QByteArray::AbortOnBase64DecodingErrors);
    // A bound on the iterations too: a hostile file must not make a check run for hours.
    if (!ok || p.iterations < 1000 || p.iterations > 10'000'000 || !salt || !hash || salt.decoded.size() < 8 || hash.decoded.size() != kHashBytes)
        return {};
    p.salt = salt.decoded;
    p.hash = hash.decoded;
    return p;
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differing bits gather in diff and are never cleared: 0x41 against 0x43 leaves 0x02, whatever
    // the later bytes are.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Counts from the making of the guard, so its readings start near 0. The returned function shares
// ownership of the timer and keeps it alive.
PasswordGuard::Clock steadyClock()
{
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    return [started] { return started->elapsed(); };
}
} // namespace

PasswordGuard::PasswordGuard(QString file, Clock clock)
    : file_(std::move(file)), clock_(clock ? std::move(clock) : steadyClock())
{
}

bool PasswordGuard::isSet() const
{
    return QFileInfo::exists(file_);
}

bool PasswordGuard::needsPassword() const
{
    // openUntil_ starts at -1, so a new guard asks even at reading 0. A password accepted at 5000
    // ms keeps the actions open up to 124999 and is asked for again at 125000.
    return isSet() && clock_() >= openUntil_;
}

// An empty file still counts as readable here; check() then rejects its line as no hash.
QByteArray PasswordGuard::storedLine(bool *readable) const
{
    *readable = false;
    const QFileInfo info(file_);
    // Not a FIFO or a device: opening one could block for ever.
    if (!info.isFile() || info.size() > kMaxPasswordFileBytes)
        return {};
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    *readable = true;
    return f.readAll();
}

int PasswordGuard::waitSeconds() const
{
    const qint64 left = waitUntil_ - clock_();
    // Rounded up so that 0 means the wait is really over: 1 ms left gives 1, 1001 ms gives 2.
    return left > 0 ? int((left + 999) / 1000) : 0;
}

PasswordGuard::Result PasswordGuard::check(const QString &typed)
{
    if (!isSet())
        return {Verdict::Open};
    // Comes before the file is read, so during a wait even the right password is not looked at and
    // no hash is computed.
    if (const int wait = waitSeconds(); wait > 0)
        return {Verdict::Waiting, wait};
    bool readable = false;
    const QByteArray line = storedLine(&readable);
    // lineMatches() is false for a broken line as well, so it is sorted out first; otherwise it
    // would count as a wrong try.
    if (!readable || !isHashLine(line))
        return {Verdict::Unreadable};
    if (lineMatches(line, typed)) {
        wrongInARow_ = 0;
        openUntil_ = clock_() + kOpenSeconds * 1000;
        return {Verdict::Accepted};
    }
    // The third wrong try still answers Wrong and starts the wait; the next call gets Waiting.
    // With the count back at 0, three new tries follow the wait.
    if (++wrongInARow_ >= kTriesBeforeWait) {
        wrongInARow_ = 0;
        waitUntil_ = clock_() + kWaitSeconds * 1000;
    }
    return {Verdict::Wrong};
}

QString PasswordGuard::setPassword(const QString &password)
{
    if (password.isEmpty()) {
        if (isSet() && !QFile::remove(file_))
            return QStringLiteral("Пароль не снят: файл %1 не удалось удалить.").arg(QFileInfo(file_).fileName());
        return {};
    }
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Fills the salt as whole 32-bit words, 16 / 4 = 4 of them, so kSaltBytes must stay a multiple
    // of 4 or its tail is left uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / sizeof(quint32));
    const QString err = writeFileAtomically(file_, hashLine(password, salt) + "\r\n");
    if (!err.isEmpty())
        return QStringLiteral("Пароль не сохранен.\n") + err;
    wrongInARow_ = 0;
    waitUntil_ = 0;
    openUntil_ = clock_() + kOpenSeconds * 1000;   // whoever chose it knows it
    return {};
}

QByteArray PasswordGuard::hashLine(const QString &password, const QByteArray &salt, int iterations)
{
    // The iterations go into the line, so lines written with another count still check after
    // kIterations changes. parse() takes 1000 to 10000000.
    return "pbkdf2-sha256:" + QByteArray::number(iterations) + ':' + salt.toBase64() + ':'
           + derive(password, salt, iterations).toBase64();
}

bool PasswordGuard::isHashLine(const QByteArray &line)
{
    return parse(line).has_value();
}

bool PasswordGuard::lineMatches(const QByteArray &line, const QString &password)
{
    const std::optional<Parsed> p = parse(line);
    return p && sameBytes(derive(password, p->salt, p->iterations), p->hash);
}

} // namespace zv
