#pragma once
// How a later start of the program in the same session reaches the copy that runs: a local socket
// in the session's runtime folder. The later start asks the running copy to bring its settings to
// the front and ends; so a program with no tray and no strip can always be found again.
#include <QLocalServer>
#include <QObject>

namespace zv {

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QString socketPath, QObject *parent = nullptr);

    // Listens for later starts. A socket left behind by a crashed copy is replaced, so call this
    // only while holding the session's lock. Returns an error message, or empty.
    QString listen();

    // From a later start: asks the copy listening on `socketPath` to show its settings. True once
    // it has answered; false when none answers within `msecs`.
    static bool askToShow(const QString &socketPath, int msecs);

signals:
    void showRequested();

private:
    void onNewConnection();

    QString socketPath_;
    QLocalServer server_;
};

} // namespace zv
