#pragma once
// Where each file of the program lies in its folder. The names are fixed: a copied folder, an
// older program and the school server all rely on them.
#include <QDate>
#include <QString>
#include <QStringList>

namespace zv {

// Where the schemes come from: the school's own files (folder "local") or the stored copy of the
// school server's (folder "server"); None until the options name one.
enum class Source { None, Local, Server };
// The folder name of a source, as the program folder and the school server spell it; empty for None.
QString sourceFolderName(Source source);

class ProgramPaths {
public:
    explicit ProgramPaths(QString folder) : folder_(std::move(folder)) {}
    const QString &folder() const { return folder_; }

    QString settingsFile() const;                       // setting.ini
    QString passwordFile() const;                       // password.ini, beside setting.ini
    QString optionsFile() const;                        // options.ini, beside setting.ini
    QString loudnessFile() const;                       // loudness.ini: the sound files' measured loudness
    QString lockFile() const;                           // zvonok.lock, held by the copy running on the folder
    QString journalDir() const;                         // journal
    QString journalFile(QDate month) const;             // journal/<yyyy-MM>.txt
    QString soundDir() const;                           // sound
    QString voiceDir(const QString &kind) const;        // sound/1/<kind>
    // A voice of that name straight in the kind's folder; empty for a name that would reach outside it.
    QString voiceFile(const QString &kind, const QString &name) const;
    QString bellFile(const QString &kind) const;        // sound/2/<kind>.mp3
    QString musicDir() const;                           // music

    // Announcements.
    QString announcementsFile() const;                  // obyavleniya.ini: today's announcements at a time
    QString announcementDir() const;                    // obyavleniya: their rendered speech and copied sounds
    QString announcementSoundDir() const;               // sound/announce: the school's recorded announcements
    QString chimeFile() const;                          // sound/chime.mp3: played before each announcement
    // A file of the announcements' folders by its path relative to the program folder (as the
    // kept file names it); empty for anything else.
    QString announcementFile(const QString &relative) const;

    // The folder of a source of schemes; empty for Source::None.
    QString sourceDir(Source source) const;
    QString listFile(Source source) const;      // <source>/spisok.ini
    QString daysOffFile(Source source) const;   // <source>/kanikuly.ini
    QString specialDaysFile(Source source) const;   // <source>/osobye.ini
    // Today's choice from the tray ("Звонки" → "Сегодня"), beside setting.ini: segodnya.ini.
    QString todayChoiceFile() const;
    // <source>/<name>.ini; empty for a name that would reach outside the source folder.
    QString schemeFile(Source source, const QString &name) const;
    QStringList sourceDirs() const;                     // local and server
    // The folders the program must be able to write into: both sources and the music.
    QStringList keptFolders() const;

    // File names inside a source folder, for telling a scheme apart from the folder's own files.
    static QString listFileName();
    static QString daysOffFileName();
    static QString specialDaysFileName();
    static QString schemeFileName(const QString &name);

private:
    QString folder_;
};

} // namespace zv
