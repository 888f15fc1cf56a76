#pragma once
// The "Объявление" window: a text or a sound file, now or at a time today, "Прослушать" and
// "Объявить", and today's announcements still to come. It maps its controls to a draft and sends
// it to the school day's announcements; it plays and writes nothing itself.
#include "day/announcements.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace zv {

class SchoolDay;

class AnnounceWindow : public QWidget {
    Q_OBJECT
public:
    // Asks for a sound file anywhere; empty when none was chosen.
    using FileChooser = std::function<QString(QWidget *parent, const QString &folder)>;

    explicit AnnounceWindow(SchoolDay &day, QWidget *parent = nullptr);
    // A file dialog by default; a test gives its own.
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // Shows the window in front with its lists read again and the time a few minutes ahead.
    void open();

private:
    AnnouncementDraft draft() const;
    void send(bool preview);
    void showKept();
    void showSounds(const QString &select = {});
    void showSpeech();
    void showStatus(const QString &text, bool trouble);
    void updateControls();

    SchoolDay &day_;
    Announcements &announcements_;
    FileChooser chooseFile_;
    QRadioButton *textChoice, *soundChoice, *nowChoice, *atChoice;
    QPlainTextEdit *textEdit;
    QLabel *textCount, *speechNote, *status;
    QComboBox *soundCombo;
    QPushButton *chooseButton, *previewButton, *announceButton, *removeButton;
    QTimeEdit *timeEdit;
    QListWidget *keptList;
};

} // namespace zv
