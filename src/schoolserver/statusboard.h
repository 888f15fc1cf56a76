#pragma once
// The school server's board of classrooms: the latest report of each, by name, at most
// kMaxClassrooms (the one heard from longest ago goes first). Kept in memory and, with a state
// file, written there atomically a moment after a change, and read back at start.
#include "core/statusreport.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

namespace zv {

class StatusBoard : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxClassrooms = 1000;
    // Changes within this long are written together.
    static constexpr int kSaveDelayMs = 2000;
    // A state file larger than this is not read (a full board is well under it).
    static constexpr qint64 kMaxStateBytes = 16 * 1024 * 1024;

    struct Entry {
        StatusReport report;
        QString address;   // where the report came from
        QDateTime heard;   // on the server's clock
    };

    explicit StatusBoard(QObject *parent = nullptr);
    ~StatusBoard() override;
    // Keeps the board in `path` from now on, after reading what it holds. Returns what went wrong
    // reading it (the board then starts empty and the unreadable file is kept beside as .bad), or empty.
    QString open(const QString &path);
    QString stateFile() const { return path_; }

    // A classroom's report, heard now from `address`.
    void take(const StatusReport &report, const QString &address);
    // Every classroom, in no particular order.
    QList<Entry> entries() const { return entries_.values(); }
    int size() const { return int(entries_.size()); }

    // Writes the state file now if anything changed; returns why it failed, or empty.
    QString save();

    // The server's clock; tests set their own.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // Where a failed write is told (once until a write succeeds again).
    std::function<void(const QString &)> log;

private:
    QHash<QString, Entry> entries_;
    QString path_;
    bool dirty_ = false;
    bool saveFailed_ = false;
    QTimer saveTimer_;
};

} // namespace zv
