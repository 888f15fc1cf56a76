/*
 * Fetches the school server's page for a mode and a date and shows it in a browser loaded from a
 * plugin. open() and onDateChanged() both start a fetch, and fetched() tells them apart by
 * opening_: an opening shows the window only once its page has arrived, while a date change only
 * replaces the page. The window title doubles as the record of the current mode.
 */
#include "ui/viewer/viewerwindow.h"

#include "ui/common/errors.h"
#include "day/schoolday.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QVBoxLayout>
#include <private/qguiapplication_p.h>
#include <private/qopenglcontext_p.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>

namespace zv {

QString defaultBrowserPluginPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/zvonok-browser.so");
}

ViewerWindow::ViewerWindow(const SchoolDay &day, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), day_(day)
{
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(12);
    setFont(f);
    resize(kWidth, kHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dateBar = new QWidget(this);
    dateBar->setFixedHeight(kBarHeight);
    dateBar->setAccessibleName(QStringLiteral("Выбор даты"));
    layout->addWidget(dateBar);
    layout->addStretch(1);   // the browser takes this place once it exists

    dateLabel = new QLabel(QStringLiteral("Дата"), dateBar);
    dateLabel->move(8, 10);
    datePicker = new QDateEdit(QDate::currentDate(), dateBar);
    datePicker->setCalendarPopup(true);
    // 81 pixels as designed, wider where this style's text and button need more, so no digit is cut.
    datePicker->setGeometry(56, 8, std::max(81, datePicker->sizeHint().width()), 23);
    datePicker->setAccessibleName(QStringLiteral("Дата"));
    dateLabel->setBuddy(datePicker);
    connect(datePicker, &QDateEdit::dateChanged, this, &ViewerWindow::onDateChanged);

    message = [](const QString &text) { showError(text); };
    connect(&fetch, &PageFetch::finished, this, &ViewerWindow::fetched);
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::open(ViewerMode mode)
{
    if (isVisible())
        hide();
    setWindowTitle(viewerCaption(mode));
    {
        // Without the blocker a changed date would run onDateChanged(), which blanks the page and
        // starts a fetch of its own under the new title.
        const QSignalBlocker quiet(datePicker);
        datePicker->setDate(QDate::currentDate());
    }
    opening_ = true;
    fetchPage(mode);
}

void ViewerWindow::onDateChanged()
{
    // The old page is blanked at once, so it does not stand under the new date while the fetch
    // runs.
    writePage(QString());
    opening_ = false;
    // The mode is read back from the title that open() set, so the title must stay exactly
    // viewerCaption() of a mode. With any other title the running fetch is dropped.
    if (windowTitle() == viewerCaption(ViewerMode::Timetable))
        fetchPage(ViewerMode::Timetable);
    else if (windowTitle() == viewerCaption(ViewerMode::Menu))
        fetchPage(ViewerMode::Menu);
    else
        fetch.abandon();
}

void ViewerWindow::fetchPage(ViewerMode mode)
{
    const SchoolDay::PageRequest page = day_.pageRequest(mode, datePicker->date());
    fetch.fetch(page.url, page.account, page.limits);
}

void ViewerWindow::fetched(const FetchResult &result)
{
    const QString page = result.ok() ? pageHtml(pageText(result.body, result.contentType)) : QString();
    // After a date change a failed fetch leaves an empty page and no message.
    if (!opening_) {
        writePage(page);
        return;
    }
    opening_ = false;
    // A failed opening leaves the window hidden; the user sees only the message.
    if (!result.ok()) {
        message(QStringLiteral("Сервер временно недоступен"));
        return;
    }
    if (!writePage(page))
        return;
    emit opening();
    show();
    raise();
    activateWindow();
}

namespace {

// The browser engine hands its pictures over through the application's shared OpenGL context.
// Qt makes that context at start only when asked before the application object exists, and then
// every run maps the GL driver, used or not; so it is made here, on the first page.
QString prepareBrowserGraphics()
{
    // An empty string means there is no problem: a shared context already exists, or the platform
    // has no OpenGL to share.
    if (QOpenGLContext::globalShareContext()
        || !QGuiApplicationPrivate::platformIntegration()->hasCapability(QPlatformIntegration::OpenGL))
        return {};
    auto *context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        delete context;
        return QStringLiteral("нет OpenGL");
    }
    // The context is made global only after create() has succeeded; the application object owns it
    // from then on.
    qt_gl_set_global_share_context(context);
    return {};
}

} // namespace

bool ViewerWindow::makeBrowser()
{
    if (const QString problem = prepareBrowserGraphics(); !problem.isEmpty()) {
        message(QStringLiteral("Не удалось запустить встроенный браузер: ") + problem);
        return false;
    }
    // The loader may go out of scope here: QPluginLoader's destructor does not unload the library,
    // so the browser's code stays in place.
    QPluginLoader loader(browserPluginPath);
    auto *plugin = qobject_cast<BrowserPlugin *>(loader.instance());
    // The cast is also null when the library loads but does not offer the BrowserPlugin interface.
    if (!plugin) {
        message(QStringLiteral("Не удалось запустить встроенный браузер: ") + loader.errorString());
        return false;
    }
    pageBrowser_ = plugin->createBrowser(this);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // Item 0 is the date bar and item 1 the stretch, whose place the browser takes. pageBrowser_
    // is set by now, so writePage() does not come here a second time.
    delete layout->takeAt(1);
    layout->addWidget(pageBrowser_->widget(), 1);
    return true;
}

bool ViewerWindow::writePage(const QString &text)
{
    // After a failure pageBrowser_ stays null, so the next page tries to make the browser again.
    if (!pageBrowser_ && !makeBrowser())
        return false;
    pageBrowser_->showPage(text.toUtf8());
    return true;
}

} // namespace zv
