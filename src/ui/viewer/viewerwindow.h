#pragma once
// The timetable and menu viewer: a date picker on a bar and the school server's page of that date
// in an embedded browser. The browser's plugin is loaded on the first page, so a program that never
// opens the viewer does not start it.
#include "browser/pagebrowser.h"
#include "link/pagefetch.h"

#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;

namespace zv {

class SchoolDay;

class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 986;
    static constexpr int kHeight = 614;
    static constexpr int kBarHeight = 41;

    explicit ViewerWindow(const SchoolDay &day, QWidget *parent = nullptr);
    ~ViewerWindow() override;

    // Opens the viewer on today's page of the mode (onTimetableClicked: timetable, onMenuPageClicked: menu).
    void open(ViewerMode mode);
    void onDateChanged();

    // The browser's widget, once the first page made it.
    QWidget *browser() const { return pageBrowser_ ? pageBrowser_->widget() : nullptr; }

    PageFetch fetch;
    // Shows "Сервер временно недоступен"; by default a message that does not stop the bells.
    std::function<void(const QString &)> message;
    QString browserPluginPath = defaultBrowserPluginPath();

signals:
    // A page arrived and the viewer is about to show it.
    void opening();

private:
    QWidget *dateBar;
    QLabel *dateLabel;
    QDateEdit *datePicker;
    void fetchPage(ViewerMode mode);
    void fetched(const FetchResult &result);
    // TextToWebBrowser: makes the text the browser's page; false when there is no browser.
    bool writePage(const QString &text);
    bool makeBrowser();

    const SchoolDay &day_;
    PageBrowser *pageBrowser_ = nullptr;
    bool opening_ = false;   // the running fetch is an opening, not a date change
};

} // namespace zv
