// The embedded browser plugin: Qt WebEngine with a profile of its own in memory, serving the
// viewer's page from memory under a scheme of its own.
#include "browser/pagebrowser.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

namespace zv {
namespace {

const QByteArray kScheme = "zvonok-page";

// Serves the current page: no size limit as with setHtml's data URL, and the page's address
// belongs to no file or server.
class PageScheme : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    QUrl put(const QByteArray &html)
    {
        html_ = html;
        url_ = QUrl(QString::fromLatin1(kScheme) + QStringLiteral(":") + QString::number(++serial_));
        return url_;
    }
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (job->requestUrl() != url_) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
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

class WebPageBrowser : public QWebEngineView, public PageBrowser {
public:
    explicit WebPageBrowser(QWidget *parent)
        : QWebEngineView(parent), profile_(new QWebEngineProfile), scheme_(new PageScheme(profile_))
    {
        // An off-the-record profile: nothing of the pages is kept on disk.
        profile_->installUrlSchemeHandler(kScheme, scheme_);
        page_ = new QWebEnginePage(profile_);
        page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        setPage(page_);
        setAccessibleName(QStringLiteral("Страница"));
    }
    ~WebPageBrowser() override
    {
        // The page goes before its profile.
        delete page_;
        delete profile_;
    }
    QWidget *widget() override { return this; }
    void showPage(const QByteArray &utf8Html) override { load(scheme_->put(utf8Html)); }

private:
    QWebEngineProfile *profile_;
    PageScheme *scheme_;
    QWebEnginePage *page_;
};

} // namespace

class WebBrowserPlugin : public QObject, public BrowserPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZvonokBrowserPlugin_iid)
    Q_INTERFACES(zv::BrowserPlugin)
public:
    WebBrowserPlugin()
    {
        // Before the browser engine starts, which happens with the first profile.
        QWebEngineUrlScheme scheme(kScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
        // The engine's start-up report would fill the program's log on every first page.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
            // The engine's sandbox cannot run as root; the pages come only from the school server.
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            std::fprintf(stderr, "zvonok: running as root, the embedded browser's sandbox is switched off\n");
        }
    }
    PageBrowser *createBrowser(QWidget *parent) override { return new WebPageBrowser(parent); }
};

} // namespace zv

#include "webbrowserplugin.moc"
