#pragma once
// The program's own text files: Windows-1251, one value per line, CR LF when written.
#include <QString>
#include <QStringList>

namespace zv {

struct ReadResult {
    bool exists = false;   // the file was there
    bool ok = false;       // and could be read
    QStringList lines;     // line ends (CR LF or LF) removed
    QString error;         // why it could not be read
    QString reason;        // the same without the file's name, for a caller that names it otherwise
};

// No file of the program comes near these; anything bigger is garbage or hostile.
constexpr qint64 kMaxFileBytes = 1024 * 1024;
constexpr qsizetype kMaxLineChars = 4096;

// Reads a whole Windows-1251 text file into lines; a final line end adds no empty line.
// Only a regular file of at most kMaxFileBytes whose lines are at most kMaxLineChars long is
// read; anything else (a FIFO, a device, a huge file) exists but is reported as unreadable.
ReadResult readAnsiLines(const QString &path);

// The lines of a file's bytes by the same rules; returns why they are not a file the program
// reads (too big, a line too long), or empty.
QString linesOf(const QByteArray &bytes, QStringList &lines);

// Splits decoded text into lines, accepting CR LF and LF.
QStringList splitLines(const QString &text);

QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);

// Writes the bytes atomically: the old file stays whole when anything fails.
// Returns an empty string on success, else a message naming the file and the reason.
QString writeFileAtomically(const QString &path, const QByteArray &bytes);

// Writes every line followed by CR LF, atomically: the old file stays whole when anything fails.
// Returns an empty string on success, else a message naming the file and the reason.
QString writeAnsiLines(const QString &path, const QStringList &lines);

} // namespace zv
