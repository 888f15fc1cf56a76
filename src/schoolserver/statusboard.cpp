/*
 * Holds the latest report of each classroom in a hash keyed by the report's name and mirrors it to
 * a JSON file. take() replaces an entry, marks the board changed and starts a single-shot timer
 * whose end calls save(). open() feeds the file's entries through the same take(), then clears
 * that mark. The destructor saves once more, so changes still waiting for the timer are written
 * too.
 */
#include "schoolserver/statusboard.h"

#include "core/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <algorithm>

namespace zv {

StatusBoard::StatusBoard(QObject *parent) : QObject(parent)
{
    saveTimer_.setSingleShot(true);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { save(); });
}

StatusBoard::~StatusBoard()
{
    save();
}

QString StatusBoard::open(const QString &path)
{
    path_ = path;
    entries_.clear();
    const QFileInfo info(path);
    // No file yet is no error: path_ is already set, so the first save creates it.
    if (!info.exists())
        return {};
    QString problem;
    QJsonDocument doc;
    if (!info.isFile() || info.size() > kMaxStateBytes) {
        problem = QStringLiteral("%1 is not a regular file under %2 MiB").arg(path).arg(kMaxStateBytes / 1024 / 1024);
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        QJsonParseError err;
        doc = QJsonDocument::fromJson(f.readAll(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject())
            problem = QStringLiteral("%1 is not the board's state: %2").arg(path, err.errorString());
    }
    if (!problem.isEmpty()) {
        // Kept for a look; the board starts empty and writes a new file.
        QFile::remove(path + QStringLiteral(".bad"));
        // QFile::rename does not overwrite, so an earlier .bad has to be removed first; only the
        // newest is kept.
        QFile::rename(path, path + QStringLiteral(".bad"));
        return problem;
    }
    for (const QJsonValue &v : doc.object().value(QStringLiteral("classrooms")).toArray()) {
        const QJsonObject o = v.toObject();
        const std::optional<StatusReport> r = parseStatusReport(o.value(QStringLiteral("report")).toString().toUtf8());
        const QDateTime heard = QDateTime::fromMSecsSinceEpoch(qint64(o.value(QStringLiteral("heard")).toDouble()), QTimeZone::utc());
        if (!r || !heard.isValid())
            continue;
        take(*r, cleanReportValue(o.value(QStringLiteral("address")).toString()));
        // take() has just stamped the entry with the present; without the stored time a classroom
        // long silent would look freshly heard after a restart.
        entries_[r->name].heard = heard;
    }
    // Taking them marked the board changed; it holds what the file holds.
    dirty_ = false;
    saveTimer_.stop();
    return {};
}

void StatusBoard::take(const StatusReport &report, const QString &address)
{
    // Only a new name can push another out; a known one is replaced in place, even on a full
    // board.
    if (!entries_.contains(report.name) && entries_.size() >= kMaxClassrooms) {
        const auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                             [](const Entry &a, const Entry &b) { return a.heard < b.heard; });
        entries_.erase(oldest);
    }
    entries_.insert(report.name, {report, address, clock()});
    dirty_ = true;
    // A running timer is not restarted, so a steady flow of reports cannot keep putting the write
    // off.
    if (!path_.isEmpty() && !saveTimer_.isActive())
        saveTimer_.start(kSaveDelayMs);
}

QString StatusBoard::save()
{
    saveTimer_.stop();
    if (path_.isEmpty() || !dirty_)
        return {};
    QJsonArray classrooms;
    for (const Entry &e : std::as_const(entries_))
        classrooms.append(QJsonObject{{QStringLiteral("heard"), double(e.heard.toMSecsSinceEpoch())},
                                      {QStringLiteral("address"), e.address},
                                      {QStringLiteral("report"), QString::fromUtf8(encodeStatusReport(e.report))}});
    const QString err = writeFileAtomically(
        path_, QJsonDocument(QJsonObject{{QStringLiteral("classrooms"), classrooms}}).toJson(QJsonDocument::Compact));
    // After a failure dirty_ stays set, so the timer started by the next take(), or the
    // destructor, tries again.
    if (err.isEmpty()) {
        dirty_ = false;
        saveFailed_ = false;
    } else if (!saveFailed_) {
        saveFailed_ = true;
        if (log)
            log(QStringLiteral("the board of classrooms is not saved: %1").arg(err));
    }
    return err;
}

} // namespace zv
