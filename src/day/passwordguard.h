#pragma once
// The optional password that guards what can silence or change today's bells. Only a salted
// PBKDF2 hash is kept, in password.ini beside setting.ini; whoever can write the program folder
// removes the password by deleting that file. Three wrong tries in a row make it wait.
#include <QByteArray>
#include <QString>

#include <functional>

namespace zv {

class PasswordGuard {
public:
    // Milliseconds on a clock that only goes forward (the wall clock may be set back).
    using Clock = std::function<qint64()>;
    static constexpr int kTriesBeforeWait = 3;
    static constexpr int kWaitSeconds = 30;
    static constexpr int kIterations = 100000;
    // After the right password the guarded actions stay open a while, so a teacher stepping
    // through the schemes is not asked at each click.
    static constexpr int kOpenSeconds = 120;

    enum class Verdict {
        Open,         // no password is set
        Accepted,
        Wrong,
        Waiting,      // too many wrong tries: nothing is checked until the wait is over
        Unreadable,   // password.ini is there but holds no hash this program can check
    };
    struct Result {
        Verdict verdict = Verdict::Open;
        int waitSeconds = 0;   // with Waiting: the seconds left, rounded up
    };

    explicit PasswordGuard(QString file, Clock clock = {});

    // Whether password.ini is there: then guarded actions ask for it.
    bool isSet() const;
    // Whether a guarded action must ask now: a password is set and it was not given lately.
    bool needsPassword() const;
    // Checks a typed password. Slow on purpose (the hash): call it off the window thread.
    Result check(const QString &typed);
    // The seconds left to wait before the next try, 0 when a try may be made.
    int waitSeconds() const;
    // A new password, or none (an empty one removes the file). Returns why it could not be
    // stored, or empty. Slow, as check.
    QString setPassword(const QString &password);

    // The stored form of a password: "pbkdf2-sha256:<iterations>:<salt>:<hash>", base64.
    static QByteArray hashLine(const QString &password, const QByteArray &salt, int iterations = kIterations);
    // Whether `line` is the stored form of `password`; false for a line that is no such form.
    static bool lineMatches(const QByteArray &line, const QString &password);
    static bool isHashLine(const QByteArray &line);

private:
    QByteArray storedLine(bool *readable) const;

    QString file_;
    Clock clock_;
    int wrongInARow_ = 0;
    qint64 waitUntil_ = 0;
    qint64 openUntil_ = -1;
};

} // namespace zv
