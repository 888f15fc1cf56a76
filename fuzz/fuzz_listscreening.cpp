// The check of a downloaded spisok.ini before it is stored: which schemes to download.
#include "core/schemelist.h"
#include "core/textfile.h"
#include "link/serverproto.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stored(reinterpret_cast<const char *>(data), qsizetype(size));
    const zv::ListNames list = zv::screenList(stored);
    if (list.accepted.size() > zv::kMaxSchemes)
        std::abort();
    // Each accepted name becomes a file in server/, and only there, never the list or the days off
    // (names compared as this file system does, case-sensitively).
    const QDir folder(QStringLiteral("/school/server"));
    for (const QString &name : list.accepted) {
        if (!zv::refusedNameReason(name).isEmpty())
            std::abort();
        const QFileInfo file(folder.filePath(name + QStringLiteral(".ini")));
        if (QDir::cleanPath(file.absolutePath()) != folder.path() || file.fileName() == QLatin1String("spisok.ini")
            || file.fileName() == QLatin1String("kanikuly.ini")) {
            qWarning() << "the name" << name << "is stored as" << file.filePath();
            std::abort();
        }
    }
    // The names are those the program reads later from the stored list.
    zv::SchemeListFile read;
    zv::schemeListFromLines(read, zv::splitLines(zv::fromAnsi(stored)), QStringLiteral("spisok.ini"));
    if (read.names != list.accepted) {
        qWarning() << "screened" << list.accepted << "read" << read.names;
        std::abort();
    }
    return 0;
}
