/*
 * Turns the record of one bell into a single tab-separated line and adds it to the text file of
 * that bell's month, creating the folder and the file when they are missing.
 */
#include "core/journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zv {

QString Journal::fileFor(const QDateTime &when) const
{
    return paths_.journalFile(when.date());
}

QString Journal::line(const JournalEntry &e)
{
    // Tabs separate the fields; names never hold line breaks or tabs, but a file name might.
    const auto clean = [](QString s) { return s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    // `kind` goes in unchanged, so it must hold no tab or line break itself. The test on onsetMs
    // asks whether a value is present, so an onset of 0 is written as "0 мс", not as "-".
    return QStringList{e.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), clean(e.scheme), e.kind,
                       e.file.isEmpty() ? QStringLiteral("-") : clean(e.file), clean(e.outcome),
                       e.onsetMs ? QString::number(*e.onsetMs) + QStringLiteral(" мс") : QStringLiteral("-")}
        .join(QLatin1Char('\t'));
}

QString Journal::append(const JournalEntry &e) const
{
    const QString path = fileFor(e.when);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("Не удалось создать папку журнала %1").arg(QFileInfo(path).path());
    QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("Журнал %1 не является файлом").arg(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return QStringLiteral("Не удалось открыть журнал %1: %2").arg(path, f.errorString());
    // The file is opened without the Text flag, so CR LF has to be added here. Lengths are
    // compared in encoded bytes: a Cyrillic letter takes two in UTF-8.
    const QByteArray bytes = (line(e) + QStringLiteral("\r\n")).toUtf8();
    if (f.write(bytes) != bytes.size())
        return QStringLiteral("Не удалось записать журнал %1: %2").arg(path, f.errorString());
    return {};
}

} // namespace zv
