#pragma once
// The viewer's embedded browser, behind an interface: the browser lives in a plugin that the
// program loads on the first page, so a program that never opens the viewer does not map the
// browser engine and its graphics stack at all.
#include <QByteArray>
#include <QString>
#include <QtPlugin>

class QWidget;

namespace zv {

class PageBrowser {
public:
    virtual ~PageBrowser() = default;
    // The browser's widget; the viewer lays it out and owns it through its parent.
    virtual QWidget *widget() = 0;
    // Shows the HTML as the page, whatever its size; the page reaches no local file.
    virtual void showPage(const QByteArray &utf8Html) = 0;
};

class BrowserPlugin {
public:
    virtual ~BrowserPlugin() = default;
    // Deleting the widget deletes the browser.
    virtual PageBrowser *createBrowser(QWidget *parent) = 0;
};

// The plugin's place in an installed program folder and beside the built program.
QString defaultBrowserPluginPath();

} // namespace zv

#define ZvonokBrowserPlugin_iid "org.zvonok.BrowserPlugin/1"
Q_DECLARE_INTERFACE(zv::BrowserPlugin, ZvonokBrowserPlugin_iid)
