#include "core/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace zv {

QByteArray toAnsi(const QString &text)
{
    QStringEncoder enc("windows-1251");
    return enc.encode(text);
}

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder dec("windows-1251");
    return dec.decode(bytes);
}

QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

QString linesOf(const QByteArray &bytes, QStringList &lines)
{
    if (bytes.size() > kMaxFileBytes)
        return QStringLiteral("он больше %1 КБ").arg(kMaxFileBytes / 1024);
    lines = splitLines(fromAnsi(bytes));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].size() > kMaxLineChars)
            return QStringLiteral("строка %1 длиннее %2 знаков").arg(i + 1).arg(kMaxLineChars);
    return {};
}

ReadResult readAnsiLines(const QString &path)
{
    ReadResult r;
    const QFileInfo info(path);
    r.exists = info.exists() && !info.isDir();
    if (!r.exists)
        return r;
    const auto fail = [&r, &info](const QString &reason) {
        r.lines.clear();
        r.reason = reason;
        r.error = QStringLiteral("Не удалось прочитать файл %1: %2").arg(info.absoluteFilePath(), reason);
        return r;
    };
    // A FIFO blocks open() until a writer comes, and a device such as /dev/zero never ends:
    // only regular files are opened (isFile() follows links and opens nothing).
    if (!info.isFile())
        return fail(QStringLiteral("это не обычный файл"));
    if (info.size() > kMaxFileBytes)
        return fail(QStringLiteral("он больше %1 КБ").arg(kMaxFileBytes / 1024));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    // The file may grow after the size check: read no more than the cap allows (linesOf refuses more).
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (const QString error = linesOf(bytes, r.lines); !error.isEmpty())
        return fail(error);
    r.ok = true;
    return r;
}

QString writeAnsiLines(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &l : lines) {
        bytes += toAnsi(l);
        bytes += "\r\n";
    }
    return writeFileAtomically(path, bytes);
}

QString writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    // Unbuffered, so a short write (a full disk) shows in write()'s count: buffered, Qt can
    // commit a truncated file without an error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() || !f.commit()) {
        const QString reason = f.error() == QFileDevice::NoError ? QStringLiteral("диск переполнен") : f.errorString();
        return QStringLiteral("Не удалось записать файл %1: %2").arg(QFileInfo(path).absoluteFilePath(), reason);
    }
    return {};
}

} // namespace zv
