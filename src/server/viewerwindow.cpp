/*
 * Fetches the school server's page for a chosen date and shows it in a browser created for the
 * first page. open() and a date change both go through fetchPage(), whose result reaches
 * fetched(); writePage() then hands the text to PageScheme, which serves it when the browser asks
 * for the address just loaded. opening_ tells fetched() whether to show the window or just replace
 * the page. prepareEmbeddedBrowser() has to run before the application object is created, as Qt
 * requires for URL schemes and shared OpenGL contexts.
 */
#include "server/viewerwindow.h"

#include "engine/errors.h"
#include "engine/shared.h"
#include "server/serverlink.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace zv {

namespace {
// Registration, handler and page addresses must use this same name, or the browser finds no
// handler for the page.
const QByteArray kScheme = "zvonok-page";
}

// Serves the current page to the browser from memory: no size limit as with setHtml's data URL,
// and the page's address belongs to no file or server.
class PageScheme : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    QUrl put(const QByteArray &html)
    {
        html_ = html;
        // A new number for each page gives it a new address, so a page is not mistaken for the one
        // before it.
        url_ = QUrl(QString::fromLatin1(kScheme) + QStringLiteral(":") + QString::number(++serial_));
        return url_;
    }
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        // A late request for an earlier page fails instead of receiving the present text.
        if (job->requestUrl() != url_) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The job owns the buffer, which must last as long as the browser reads from it. It holds
        // its own copy of the data, so a later put() does not disturb it.
        auto *buf = new QBuffer(job);
        buf->setData(html_);
        buf->open(QIODevice::ReadOnly);
        job->reply("text/html;charset=utf-8", buf);
    }

private:
    QByteArray html_;
    QUrl url_;
    quint64 serial_ = 0;
};

void prepareEmbeddedBrowser()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium does not start as root with its sandbox on. A value already in the environment is
    // left as it is.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fprintf(stderr, "zvonok: running as root, the embedded browser's sandbox is switched off\n");
    }
}

ViewerWindow::ViewerWindow(Shared &shared, ServerLink *link, QWidget *settingsWindow, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), s_(shared), link_(link), form3_(settingsWindow)
{
    setWindowTitle(QStringLiteral("Form2"));
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(12);
    setFont(f);
    resize(kWidth, kHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(kBarHeight);
    Panel1->setAccessibleName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1);
    layout->addStretch(1);   // the browser takes this place once it exists

    Label1 = new QLabel(QStringLiteral("Дата"), Panel1);
    Label1->move(8, 10);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), Panel1);
    DateTimePicker1->setCalendarPopup(true);
    // 81 pixels as designed, wider where this style's text and button need more, so no digit is cut.
    DateTimePicker1->setGeometry(56, 8, std::max(81, DateTimePicker1->sizeHint().width()), 23);
    DateTimePicker1->setAccessibleName(QStringLiteral("Дата"));
    Label1->setBuddy(DateTimePicker1);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &ViewerWindow::DateTimePicker1Change);

    message = [](const QString &text) { showError(text); };
    connect(&fetch, &PageFetch::finished, this, &ViewerWindow::fetched);
}

// Before the first page this deletes a null pointer, which does nothing. The profile is a child of
// the window and goes after this body has run.
ViewerWindow::~ViewerWindow()
{
    // The page goes with the browser, before its profile.
    delete WebBrowser1;
}

// The window stays hidden until fetched() has a page for it, so a failed opening shows a message
// and no empty window.
void ViewerWindow::open(ViewerMode mode)
{
    if (isVisible())
        hide();
    setWindowTitle(viewerCaption(mode));
    {
        // Without the blocker setDate() would run DateTimePicker1Change(), which blanks the page
        // and starts a fetch of its own.
        const QSignalBlocker quiet(DateTimePicker1);
        DateTimePicker1->setDate(QDate::currentDate());
    }
    opening_ = true;
    fetchPage(mode);
}

void ViewerWindow::DateTimePicker1Change()
{
    // Blanked at once, so the old date's page does not stand under the new date while the fetch
    // runs.
    writePage(QString());
    opening_ = false;
    // The window title is the sole record of the mode, so it must stay exactly what
    // viewerCaption() gave in open().
    if (windowTitle() == viewerCaption(ViewerMode::Timetable))
        fetchPage(ViewerMode::Timetable);
    else if (windowTitle() == viewerCaption(ViewerMode::Menu))
        fetchPage(ViewerMode::Menu);
    else
        fetch.abandon();
}

void ViewerWindow::fetchPage(ViewerMode mode)
{
    // Port and credentials come from the link's last parsed reply, while the address comes from
    // the shared settings.
    const ServerReply &cred = link_->credentials();
    fetch.fetch(pageUrl(s_.ip_serv, cred.portHttp, mode, DateTimePicker1->date()), cred, link_->timing().transferMs);
}

void ViewerWindow::fetched(bool ok, const QString &text)
{
    // After a date change a failure leaves the page blank, without a message.
    if (!opening_) {
        writePage(ok ? text : QString());
        return;
    }
    // Cleared before both ways out, so later results count as date changes until open() runs
    // again.
    opening_ = false;
    if (!ok) {
        message(QStringLiteral("Сервер временно недоступен"));
        return;
    }
    writePage(text);
    if (form3_)
        form3_->hide();
    show();
    raise();
    activateWindow();
}

void ViewerWindow::writePage(const QString &text)
{
    pageText_ = text;
    if (!WebBrowser1) {
        WebBrowser1 = new QWebEngineView(this);
        WebBrowser1->setAccessibleName(QStringLiteral("WebBrowser1"));
        // A profile of its own in memory only: nothing of the pages is kept on disk.
        auto *profile = new QWebEngineProfile(this);
        // Installing a handler does not pass ownership, so the profile is made its parent and the
        // two live equally long.
        scheme_ = new PageScheme(profile);
        profile->installUrlSchemeHandler(kScheme, scheme_);
        auto *page = new QWebEnginePage(profile, WebBrowser1);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        WebBrowser1->setPage(page);
        auto *layout = static_cast<QVBoxLayout *>(this->layout());
        // Item 1 is the stretch the constructor put below the bar. takeAt() hands it over, so it
        // is deleted here, and the browser takes its place.
        delete layout->takeAt(1);
        layout->addWidget(WebBrowser1, 1);
    }
    WebBrowser1->load(scheme_->put(text.toUtf8()));
    // Says that the load was requested; the browser shows the page later.
    emit pageWritten();
}

} // namespace zv
