// The session bus, which screen readers reach the window through: joined where
// one runs, never started. Asked for the session bus where none is named,
// libdbus starts one itself through dbus-launch (where dbus-x11 is installed
// and a display is set), which writes ~/.dbus, $XDG_RUNTIME_DIR/dbus-1 and a
// socket in /tmp, and leaves the launcher and the bus running after the
// program has ended.

#include "QtBackend.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#ifdef KIBU_HAVE_XCB
#include <pwd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

// An address libdbus and GDBus both refuse at once, with no file touched.
constexpr char NoBus[] = "disabled:";

// The bus of a systemd user session, which libdbus finds there by itself.
bool UserSessionBusRuns()
{
    const QByteArray Runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat Info {};
    return !Runtime.isEmpty() && ::stat((Runtime + "/bus").constData(), &Info) == 0 && S_ISSOCK(Info.st_mode) &&
           Info.st_uid == ::getuid();
}

#ifdef KIBU_HAVE_XCB

// The machine's D-Bus id, read where libdbus reads it.
QByteArray MachineId()
{
    for (const char* Path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile File(QString::fromLatin1(Path));
        if (File.open(QIODevice::ReadOnly)) {
            const QByteArray Id = File.readLine().trimmed();
            if (!Id.isEmpty())
                return Id;
        }
    }
    return {};
}

// The bus an earlier program had dbus-launch start for this display and
// user: its address is a property of the window that owns the selection
// _DBUS_SESSION_BUS_SELECTION_<user>_<machine id>. Read only: an atom that
// does not exist yet means there is no such bus, and is not made.
std::string AutolaunchedBusAddress()
{
    const auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* C = X11 != nullptr ? X11->connection() : nullptr;
    const passwd* User = ::getpwuid(::getuid());
    const QByteArray Machine = MachineId();
    if (C == nullptr || User == nullptr || Machine.isEmpty())
        return {};
    const auto Atom = [C](const std::string& Name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Reply(
            xcb_intern_atom_reply(C, xcb_intern_atom(C, 1, static_cast<std::uint16_t>(Name.size()), Name.data()),
                                  nullptr),
            &std::free);
        return Reply ? Reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    };
    const xcb_atom_t Selection =
        Atom("_DBUS_SESSION_BUS_SELECTION_" + std::string(User->pw_name) + "_" + Machine.toStdString());
    const xcb_atom_t AddressAtom = Atom("_DBUS_SESSION_BUS_ADDRESS");
    if (Selection == XCB_ATOM_NONE || AddressAtom == XCB_ATOM_NONE)
        return {};
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> Owner(
        xcb_get_selection_owner_reply(C, xcb_get_selection_owner(C, Selection), nullptr), &std::free);
    if (!Owner || Owner->owner == XCB_NONE)
        return {};
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Address(
        xcb_get_property_reply(C, xcb_get_property(C, 0, Owner->owner, AddressAtom, XCB_ATOM_STRING, 0, 1024), nullptr),
        &std::free);
    if (!Address || Address->format != 8 || Address->bytes_after != 0)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(Address.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(Address.get())));
}

#else

std::string AutolaunchedBusAddress()
{
    return {};
}

#endif

} // namespace

void StartNoSessionBus()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && !UserSessionBusRuns())
        qputenv("DBUS_SESSION_BUS_ADDRESS", NoBus);
}

bool QtWouldMakeRuntimeFolder()
{
    const QByteArray Runtime = qgetenv("XDG_RUNTIME_DIR");
    if (Runtime.isEmpty())
        return true;
    struct stat Info {};
    if (::stat(Runtime.constData(), &Info) != 0 || !S_ISDIR(Info.st_mode)) {
        // Nothing can be found in a folder that is not there: it goes.
        qunsetenv("XDG_RUNTIME_DIR");
        return true;
    }
    // As Qt wants it: the user's, for the user alone. Another stays named,
    // for the Wayland socket or the session bus in it.
    return Info.st_uid != ::getuid() || (Info.st_mode & 0777) != 0700;
}

void JoinDisplaysSessionBus()
{
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS") != NoBus)
        return;
    if (const std::string Address = AutolaunchedBusAddress(); !Address.empty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(Address));
}
