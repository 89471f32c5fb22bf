#pragma once
// A private X server (Xvfb) for one test, and a client of it that finds the
// program's windows, reads their properties and plays a window manager's parts.

#include "ProcessSupport.h"

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kibu::test {

using namespace std::chrono_literals;

struct XRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

class X11Session {
public:
    // Starts Xvfb on a display number it picks itself, so tests can run side by side.
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // ":N"
    const std::string& Display() const { return Display_; }
    pid_t ServerPid() const { return Server_->Pid(); }
    xcb_connection_t* Connection() const { return Connection_; }
    xcb_window_t Root() const { return Root_; }
    xcb_atom_t Atom(const char* Name);

    // The titles of the windows shown now.
    std::vector<std::string> ShownTitles();
    // A shown window titled Title other than Not; 0 when none comes within Timeout.
    xcb_window_t WaitForWindow(std::string_view Title, xcb_window_t Not = 0, std::chrono::milliseconds Timeout = 10s);

    struct Property {
        std::string Type;
        std::string Value;
    };
    Property GetProperty(xcb_window_t Window, const char* Name);
    // In root coordinates; with no window manager the frame is the window itself.
    XRect Geometry(xcb_window_t Window);

    // Asks the window to close, as a window manager's close button does.
    void Close(xcb_window_t Window);
    // Sets a list of atoms on the root window (a window manager's _NET_SUPPORTED).
    void SetRootAtoms(const char* Name, const std::vector<const char*>& Atoms);
    void DeleteRootProperty(const char* Name);
    // From now on, client messages sent to the root window reach this client.
    void WatchRoot();
    // The next client message of type Type sent to the root window, within Timeout.
    std::optional<xcb_client_message_event_t> WaitForClientMessage(const char* Type, std::chrono::milliseconds Timeout);

    // Runs xdotool on this display: input as a user gives it.
    void Xdotool(const std::vector<std::string>& Args);

private:
    std::string Text(xcb_window_t Window, const char* Property);

    std::unique_ptr<Child> Server_;
    std::string Display_;
    xcb_connection_t* Connection_ = nullptr;
    xcb_window_t Root_ = 0;
};

} // namespace kibu::test
