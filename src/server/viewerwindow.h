#pragma once
// The timetable and menu viewer: a date picker on a bar and the school server's page of that date
// in an embedded browser. The browser's plugin is loaded on the first page, so a program that never
// opens the viewer does not start it.
#include "server/pagebrowser.h"
#include "server/pagefetch.h"

#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;

namespace zv {

class ServerLink;
struct Shared;

class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 986;
    static constexpr int kHeight = 614;
    static constexpr int kBarHeight = 41;

    ViewerWindow(Shared &shared, ServerLink *link, QWidget *settingsWindow = nullptr, QWidget *parent = nullptr);
    ~ViewerWindow() override;

    // Opens the viewer on today's page of the mode (N3Click: timetable, N6Click: menu).
    void open(ViewerMode mode);
    void DateTimePicker1Change();

    // The browser's widget, once the first page made it.
    QWidget *browser() const { return WebBrowser1 ? WebBrowser1->widget() : nullptr; }

    QWidget *Panel1;
    QLabel *Label1;
    QDateEdit *DateTimePicker1;
    PageFetch fetch;
    // Shows "Сервер временно недоступен"; by default a message that does not stop the bells.
    std::function<void(const QString &)> message;
    QString browserPluginPath = defaultBrowserPluginPath();

private:
    void fetchPage(ViewerMode mode);
    void fetched(const FetchResult &result);
    // TextToWebBrowser: makes the text the browser's page; false when there is no browser.
    bool writePage(const QString &text);
    bool makeBrowser();

    Shared &s_;
    ServerLink *link_;
    QWidget *form3_;
    PageBrowser *WebBrowser1 = nullptr;
    bool opening_ = false;   // the running fetch is an opening, not a date change
};

} // namespace zv
