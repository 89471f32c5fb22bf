// What the window manager is told under X11 beyond what Qt tells it. Under
// other platforms (Wayland, offscreen) these do nothing.

#include "QtBackend.h"

#include <QGuiApplication>

#ifdef KIBU_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

#ifdef KIBU_HAVE_XCB
namespace {

template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> Own(Reply* R)
{
    return {R, &std::free};
}

xcb_connection_t* X11Connection()
{
    const auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return X11 != nullptr ? X11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* C, const char* Name)
{
    const auto Reply = Own(xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, std::strlen(Name), Name), nullptr));
    return Reply ? Reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace
#endif

void SetX11IconName(QWidget& Window)
{
#ifdef KIBU_HAVE_XCB
    // Qt sets _NET_WM_ICON_NAME only; taskbars and pagers that read the older
    // ICCCM name would show the caption. That one is Latin-1 text.
    xcb_connection_t* C = X11Connection();
    const QString Text = Window.windowIconText();
    if (C == nullptr || !Window.testAttribute(Qt::WA_WState_Created) || Text.isEmpty() ||
        std::any_of(Text.begin(), Text.end(), [](QChar Ch) { return Ch.unicode() > 0xFF; }))
        return;
    const QByteArray Latin1 = Text.toLatin1();
    xcb_change_property(C, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(Window.winId()), XCB_ATOM_WM_ICON_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(Latin1.size()), Latin1.constData());
    xcb_flush(C);
#else
    (void)Window;
#endif
}

bool ShowX11WindowMenu(QWidget& Window, QPointF Local, int DeviceId)
{
#ifdef KIBU_HAVE_XCB
    xcb_connection_t* C = X11Connection();
    if (C == nullptr || !Window.testAttribute(Qt::WA_WState_Created))
        return false;
    const auto WindowId = static_cast<xcb_window_t>(Window.winId());
    const auto Geometry = Own(xcb_get_geometry_reply(C, xcb_get_geometry(C, WindowId), nullptr));
    if (!Geometry)
        return false;
    const xcb_window_t Root = Geometry->root;

    // The request GTK makes for its own title bars; asked only of a window
    // manager that lists it as supported.
    const xcb_atom_t Request = Atom(C, "_GTK_SHOW_WINDOW_MENU");
    const auto Supported = Own(xcb_get_property_reply(
        C, xcb_get_property(C, 0, Root, Atom(C, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!Supported || Supported->format != 32)
        return false;
    const auto* Atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(Supported.get()));
    const int Count = xcb_get_property_value_length(Supported.get()) / 4;
    if (Request == XCB_ATOM_NONE || std::find(Atoms, Atoms + Count, Request) == Atoms + Count)
        return false;

    // The point in the root window's device pixels.
    const double Scale = Window.devicePixelRatioF();
    const auto Point = Own(xcb_translate_coordinates_reply(
        C,
        xcb_translate_coordinates(C, WindowId, Root, static_cast<std::int16_t>(Local.x() * Scale),
                                  static_cast<std::int16_t>(Local.y() * Scale)),
        nullptr));
    if (!Point)
        return false;

    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = WindowId;
    Message.type = Request;
    Message.data.data32[0] = static_cast<std::uint32_t>(DeviceId);
    Message.data.data32[1] = static_cast<std::uint32_t>(Point->dst_x);
    Message.data.data32[2] = static_cast<std::uint32_t>(Point->dst_y);
    // The window manager's menu needs the pointer.
    xcb_ungrab_pointer(C, XCB_CURRENT_TIME);
    xcb_send_event(C, 0, Root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&Message));
    xcb_flush(C);
    return true;
#else
    (void)Window, (void)Local, (void)DeviceId;
    return false;
#endif
}
