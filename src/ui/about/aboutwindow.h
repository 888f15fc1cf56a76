#pragma once
// The "О программе" window: shows the rows of aboutRows(), each path with a button that opens
// its folder in the file manager.
#include "core/aboutinfo.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace zv {

class SchoolDay;

// The facts of the running program: its folder, the source in use, the link's state and the
// sound output.
AboutFacts currentAboutFacts(const SchoolDay &day, const QDate &today);

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<bool(const QUrl &)>;

    explicit AboutWindow(QWidget *parent = nullptr);
    // Shows these rows in place of the earlier ones.
    void showRows(const QList<AboutRow> &rows);
    // The file manager by default; a test records the URL instead.
    void setOpener(Opener opener) { opener_ = std::move(opener); }

private:
    QVBoxLayout *layout_;
    QLabel *status_;
    QWidget *rowsBox_ = nullptr;
    Opener opener_;
};

} // namespace zv
