#pragma once
// The scheme list and its file spisok.ini.
#include <QStringList>
#include <QStringListModel>

namespace zv {

constexpr int kMaxSchemes = 10;
// A scheme name is a file name (name + ".ini", up to 255 bytes in UTF-8): longer names are refused.
constexpr int kMaxNameChars = 100;

struct ListTexts {
    QString afterLessons = defaultAfter();          // shown after the day's last lesson
    QString afterLessonsSpare = defaultAfter();     // stored and written back only
    QString beforeLessons = defaultBefore();        // shown before the day's first lesson
    QString beforeLessonsSpare = defaultBefore();   // stored and written back only

    static QString defaultAfter() { return QStringLiteral("Уроки закончились."); }
    static QString defaultBefore() { return QStringLiteral("Уроки еще не начались. Ожидайте."); }
    // Empty texts take their defaults.
    void fillDefaults();
};

struct SchemeListFile {
    bool exists = false;
    QString error;          // the file exists but could not be read
    ListTexts texts;
    QStringList names;      // at most ten, blank lines and names that cannot be files dropped
    QStringList refused;    // "«name»: reason" for each dropped name
    QString refusedNote;    // the message about them, naming the file
};

// Reads a list file; without a file the texts keep the values of `previous`.
SchemeListFile readSchemeList(const QString &path, const ListTexts &previous);
// The texts and names of a list file's lines into f; `where` names the file in messages.
void schemeListFromLines(SchemeListFile &f, const QStringList &lines, const QString &where);
// The lines of a list file: the four texts (defaults for empty ones), "---" separators, the names.
QStringList schemeListLines(ListTexts texts, const QStringList &names);

// The scheme list: the captions of the settings window's list view, one column "Схема".
class SchemeListModel : public QStringListModel {
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;   // read-only captions
};

// The position to select after a reload: the last item named schemeToReselect, else the first.
int chooseScheme(const QStringList &names, const QString &schemeToReselect);

} // namespace zv
