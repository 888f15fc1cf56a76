/*
 * Maps each of the program's files and folders to its path under one program folder. The methods
 * only put strings together: they neither create anything nor check that it exists. An empty
 * string means there is no such path, either because the source is None or because a name would
 * leave its folder, so callers have to test for it before opening a file. Names that come from
 * data pass through staysInFolder first, while the fixed names are written out here.
 */
#include "core/programpaths.h"

#include <QDir>

namespace zv {

namespace {

// A name whose file stays inside its folder: no path separators, not "." or "..".
bool staysInFolder(const QString &name)
{
    // The backslash is refused on every platform, though only Windows treats it as a separator. An
    // empty name is refused because joining it would give the folder itself.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}
} // namespace

QString sourceFolderName(Source source)
{
    switch (source) {
    case Source::Local:
        return QStringLiteral("local");
    case Source::Server:
        return QStringLiteral("server");
    case Source::None:
        break;
    }
    // Only None, or a value outside the enum, gets here. With no default case a compiler can warn
    // when a new source is added but not handled.
    return {};
}

QString ProgramPaths::settingsFile() const
{
    return QDir(folder_).filePath(QStringLiteral("setting.ini"));
}

QString ProgramPaths::passwordFile() const
{
    return QDir(folder_).filePath(QStringLiteral("password.ini"));
}

QString ProgramPaths::optionsFile() const
{
    return QDir(folder_).filePath(QStringLiteral("options.ini"));
}

QString ProgramPaths::loudnessFile() const
{
    return QDir(folder_).filePath(QStringLiteral("loudness.ini"));
}

QString ProgramPaths::lockFile() const
{
    return QDir(folder_).filePath(QStringLiteral("zvonok.lock"));
}

QString ProgramPaths::journalDir() const
{
    return QDir(folder_).filePath(QStringLiteral("journal"));
}

QString ProgramPaths::journalFile(QDate month) const
{
    // Only the year and month enter the name, so every day of a month leads to the same file.
    return QDir(journalDir()).filePath(month.toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".txt"));
}

QString ProgramPaths::soundDir() const
{
    return QDir(folder_).filePath(QStringLiteral("sound"));
}

QString ProgramPaths::voiceDir(const QString &kind) const
{
    // `kind` becomes a folder name unchecked here and in bellFile, so it has to be one of the
    // program's own fixed words.
    return QDir(soundDir()).filePath(QStringLiteral("1/") + kind);
}

QString ProgramPaths::voiceFile(const QString &kind, const QString &name) const
{
    return staysInFolder(name) ? QDir(voiceDir(kind)).filePath(name) : QString();
}

QString ProgramPaths::bellFile(const QString &kind) const
{
    return QDir(soundDir()).filePath(QStringLiteral("2/") + kind + QStringLiteral(".mp3"));
}

QString ProgramPaths::musicDir() const
{
    return QDir(folder_).filePath(QStringLiteral("music"));
}

QString ProgramPaths::announcementsFile() const
{
    return QDir(folder_).filePath(QStringLiteral("obyavleniya.ini"));
}

QString ProgramPaths::announcementDir() const
{
    return QDir(folder_).filePath(QStringLiteral("obyavleniya"));
}

QString ProgramPaths::announcementSoundDir() const
{
    return QDir(soundDir()).filePath(QStringLiteral("announce"));
}

QString ProgramPaths::chimeFile() const
{
    return QDir(soundDir()).filePath(QStringLiteral("chime.mp3"));
}

QString ProgramPaths::announcementFile(const QString &relative) const
{
    // The two prefixes exclude each other, so their order does not matter. A path that starts with
    // neither falls through to the empty result.
    for (const QString &folder : {QStringLiteral("obyavleniya/"), QStringLiteral("sound/announce/")}) {
        if (!relative.startsWith(folder))
            continue;
        const QString name = relative.mid(folder.size());
        // What follows the prefix has to be a bare file name: "sound/announce/a.mp3" is accepted,
        // while "sound/announce/x/a.mp3" leaves "x/a.mp3" and gives an empty string.
        return staysInFolder(name) ? QDir(folder_).filePath(relative) : QString();
    }
    return {};
}

QString ProgramPaths::sourceDir(Source source) const
{
    // None is handled apart because its folder name is empty, and joining that would give the
    // program folder itself.
    return source == Source::None ? QString() : QDir(folder_).filePath(sourceFolderName(source));
}

QString ProgramPaths::listFile(Source source) const
{
    const QString dir = sourceDir(source);
    // The empty case has to be caught first: QDir built from an empty string means the current
    // directory, so the result would be a file there.
    return dir.isEmpty() ? QString() : QDir(dir).filePath(listFileName());
}

QString ProgramPaths::daysOffFile(Source source) const
{
    const QString dir = sourceDir(source);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(daysOffFileName());
}

QString ProgramPaths::specialDaysFile(Source source) const
{
    const QString dir = sourceDir(source);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(specialDaysFileName());
}

QString ProgramPaths::todayChoiceFile() const
{
    return QDir(folder_).filePath(QStringLiteral("segodnya.ini"));
}

QString ProgramPaths::schemeFile(Source source, const QString &name) const
{
    // A name from a list file or a server must not reach outside the source folder.
    const QString dir = sourceDir(source);
    // The name is checked before ".ini" is added, so an empty name does not turn into a file
    // called ".ini".
    return dir.isEmpty() || !staysInFolder(name) ? QString() : QDir(dir).filePath(schemeFileName(name));
}

QStringList ProgramPaths::sourceDirs() const
{
    // seedProgramFolder creates exactly these folders; None has no folder and is left out.
    return {sourceDir(Source::Local), sourceDir(Source::Server)};
}

QStringList ProgramPaths::keptFolders() const
{
    return sourceDirs() << musicDir();
}

QString ProgramPaths::listFileName()
{
    return QStringLiteral("spisok.ini");
}

QString ProgramPaths::daysOffFileName()
{
    return QStringLiteral("kanikuly.ini");
}

QString ProgramPaths::specialDaysFileName()
{
    return QStringLiteral("osobye.ini");
}

QString ProgramPaths::schemeFileName(const QString &name)
{
    // Only joins the extension; the check on the name is made in schemeFile.
    return name + QStringLiteral(".ini");
}

} // namespace zv
