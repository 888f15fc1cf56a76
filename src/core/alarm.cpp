/*
 * Looks up a signal's fixed facts, finds its sound on disk anew at each call and words its running
 * time.
 */
#include "core/alarm.h"

#include "core/programpaths.h"

#include <QDir>
#include <QFileInfo>

namespace zv {

const AlarmKindInfo &alarmInfo(AlarmKind kind)
{
    // The enum's value is the index, so the table must list the kinds in the enum's order, one
    // entry each.
    return kAlarmKinds[int(kind)];
}

QString alarmCaption(AlarmKind kind)
{
    return QString::fromUtf8(alarmInfo(kind).caption);
}

QString alarmSoundDir(const QString &programDir)
{
    return QDir(ProgramPaths(programDir).soundDir()).filePath(QStringLiteral("alarm"));
}

QString alarmSoundFile(const QString &programDir, const QString &stem)
{
    // The school may put an mp3 or a wav in place of the shipped sound: any extension will do.
    const QFileInfoList files = QDir(alarmSoundDir(programDir))
                                    .entryInfoList({stem + QStringLiteral(".*")}, QDir::Files, QDir::Name);
    // The pattern "evacuation.*" also matches evacuation.old.mp3, whose complete base name is
    // "evacuation.old"; the comparison passes over it.
    for (const QFileInfo &f : files)
        if (f.completeBaseName() == stem)
            return f.filePath();
    return {};
}

QString alarmDuration(qint64 seconds)
{
    // A clock set back can put the start in the future; that shows as 00:00.
    seconds = qMax<qint64>(0, seconds);
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(two(seconds / 60 % 60), two(seconds % 60));
    return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
}

QString alarmStripLine(AlarmKind kind, qint64 secondsSinceStart)
{
    QString name = alarmCaption(kind);
    name[0] = name[0].toLower();
    return QStringLiteral("ТРЕВОГА: %1 — %2").arg(name, alarmDuration(secondsSinceStart));
}

} // namespace zv
