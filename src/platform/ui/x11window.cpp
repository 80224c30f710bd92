/*
 * Reads and writes X window properties and map state over the xcb connection Qt already holds, so
 * no second connection is opened. Every entry point first gets that connection through
 * Connection(), which is null when there is no application object or the platform is not X11. Each
 * one then returns an empty value, 0, XCB_ATOM_NONE or Unknown, or does nothing. Replies are held
 * in TReply so they are released with free on every path. Property reads go through GetProperty,
 * which interns the name again on each call.
 */
#include "x11window.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_connection_t *Connection()
{
    if (!qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

struct TFree {
    void operator()(void *p) const { std::free(p); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

// Deletes nothing (delete flag 0) and asks for at most 4096 32-bit units, so a longer property
// comes back cut at 16384 bytes; a failed request gives a null reply.
TReply<xcb_get_property_reply_t> GetProperty(quint32 window, const char *name)
{
    xcb_connection_t *c = Connection();
    const xcb_atom_t atom = X11Atom(name);
    if (!c || !window || atom == XCB_ATOM_NONE)
        return nullptr;
    return TReply<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
}

} // namespace

bool X11Available()
{
    return Connection() != nullptr;
}

quint32 X11RootWindow()
{
    xcb_connection_t *c = Connection();
    if (!c)
        return 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

quint32 X11Atom(const char *name)
{
    xcb_connection_t *c = Connection();
    if (!c)
        return XCB_ATOM_NONE;
    // only_if_exists is 0, so an unknown name is created on the server rather than answered with
    // XCB_ATOM_NONE.
    TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : quint32(XCB_ATOM_NONE);
}

QString X11AtomName(quint32 atom)
{
    xcb_connection_t *c = Connection();
    if (!c || atom == XCB_ATOM_NONE)
        return {};
    TReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

QList<quint32> X11Property32(quint32 window, const char *name)
{
    QList<quint32> values;
    const TReply<xcb_get_property_reply_t> reply = GetProperty(window, name);
    // A missing property comes back with format 0 and so yields an empty list.
    if (!reply || reply->format != 32)
        return values;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes here, so 12 bytes give three values.
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < n; ++i)
        values << data[i];
    return values;
}

QStringList X11AtomList(quint32 window, const char *name)
{
    QStringList names;
    for (quint32 atom : X11Property32(window, name))
        names << X11AtomName(atom);
    return names;
}

QString X11PropertyText(quint32 window, const char *name)
{
    const TReply<xcb_get_property_reply_t> reply = GetProperty(window, name);
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

TX11MapState X11MapState(quint32 window)
{
    xcb_connection_t *c = Connection();
    if (!c || !window)
        return TX11MapState::Unknown;
    TReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!reply)
        return TX11MapState::Unknown;
    switch (reply->map_state) {
    case XCB_MAP_STATE_UNMAPPED:
        return TX11MapState::Unmapped;
    case XCB_MAP_STATE_UNVIEWABLE:
        return TX11MapState::Unviewable;
    // Any other state the server reports is taken as viewable.
    default:
        return TX11MapState::Viewable;
    }
}

void X11MapWindow(quint32 window)
{
    xcb_connection_t *c = Connection();
    if (!c || !window)
        return;
    xcb_map_window(c, window);
    // Flushes so the request leaves at once instead of waiting for a later flush.
    xcb_flush(c);
}
