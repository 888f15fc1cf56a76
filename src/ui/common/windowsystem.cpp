/*
 * Places windows through Qt and sends raw xcb requests for what Qt does not offer. The xcb
 * functions first ask for Qt's own X11 connection and return early when there is none. Requests
 * are only buffered by xcb, so each function that changes something ends with a flush.
 */
#include "ui/common/windowsystem.h"

#include "core/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtMath>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace zv {

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Creates the atom if the server does not have it yet, and waits for the reply. A failed request
// gives XCB_ATOM_NONE; the reply is allocated by xcb and must be freed here.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return a;
}

void fitNow(QWidget *window)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(fitInside(screen->availableGeometry(), window->frameGeometry().size()));
}

// Until a frame is known both rectangles are equal, so a window without any frame also counts as
// not framed.
bool framed(const QWidget *window)
{
    return window->frameGeometry() != window->geometry();
}

// Fits the window once more when its frame first becomes known, then leaves it to the user.
class FitWhenFramed : public QObject {
public:
    explicit FitWhenFramed(QWidget *window) : QObject(window)
    {
        // The name lets fitOnDesktop() find a filter that is already waiting and not add a second
        // one. The window is the parent, so the filter goes with it.
        setObjectName(QStringLiteral("zv_fitWhenFramed"));
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && framed(window)) {
            // The filter is removed before fitting, because the move would otherwise send a new
            // Move event back into it.
            window->removeEventFilter(this);
            deleteLater();
            fitNow(window);
        }
        return false;
    }
};

} // namespace

void fitOnDesktop(QWidget *window)
{
    fitNow(window);
    if (!framed(window) && !window->findChild<QObject *>(QStringLiteral("zv_fitWhenFramed"), Qt::FindDirectChildrenOnly))
        new FitWhenFramed(window);
}

void keepOffTaskbar(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window->isWindow())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Appended to what is there; the window manager drops the property when a window is withdrawn.
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    std::vector<xcb_atom_t> atoms;
    // A property that is not set comes back with format 0, and the list then starts empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *have = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The length is in bytes: 8 bytes make two atoms.
        atoms.assign(have, have + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
    }
    free(reply);
    for (xcb_atom_t a : wanted)
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end())
            atoms.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                        atoms.data());
    xcb_flush(c);
}

void setInputRegion(QWidget *window, const QRegion &region)
{
    xcb_connection_t *c = connection();
    if (!c || !window->isWindow())
        return;
    // Without the extension the request would close the connection: the window keeps all its clicks.
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    const qreal dpr = window->devicePixelRatioF();
    std::vector<xcb_rectangle_t> rects;
    for (const QRect &r : region) {
        // Qt's region is in logical pixels, the server's in device pixels. Edges are rounded
        // outward so that no clickable pixel is lost: at a ratio of 1.5, columns 1 to 3 become
        // floor(1.5) = 1 to ceil(6) - 1 = 5.
        const QRect d(QPoint(qFloor(r.left() * dpr), qFloor(r.top() * dpr)),
                      QPoint(qCeil((r.right() + 1) * dpr) - 1, qCeil((r.bottom() + 1) * dpr) - 1));
        rects.push_back({static_cast<int16_t>(d.x()), static_cast<int16_t>(d.y()), static_cast<uint16_t>(d.width()),
                         static_cast<uint16_t>(d.height())});
    }
    // An empty region sends no rectangles, which leaves an empty input shape: every click then
    // passes through.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         static_cast<xcb_window_t>(window->winId()), 0, 0, static_cast<uint32_t>(rects.size()),
                         rects.data());
    xcb_flush(c);
}

void flushWindowSystem()
{
    if (xcb_connection_t *c = connection())
        xcb_flush(c);
}

} // namespace zv
