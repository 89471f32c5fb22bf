#include "X11Session.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kibu::test {

namespace {

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> Own(Reply* R)
{
    return ReplyPtr<Reply>(R, &std::free);
}

} // namespace

X11Session::X11Session()
{
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        throw std::runtime_error("pipe failed");
    Server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
        Environment(), "/", std::filesystem::path(), Pipe[1]);
    ::close(Pipe[1]);
    std::string Number;
    char C = 0;
    while (::read(Pipe[0], &C, 1) == 1 && C != '\n')
        Number += C;
    ::close(Pipe[0]);
    if (Number.empty())
        throw std::runtime_error("Xvfb did not start");
    Display_ = ":" + Number;
    Connection_ = xcb_connect(Display_.c_str(), nullptr);
    if (xcb_connection_has_error(Connection_))
        throw std::runtime_error("cannot connect to " + Display_);
    Root_ = xcb_setup_roots_iterator(xcb_get_setup(Connection_)).data->root;
}

X11Session::~X11Session()
{
    if (Connection_ != nullptr)
        xcb_disconnect(Connection_);
    // Asked to end, the server removes its lock file and socket.
    Server_->Signal(SIGTERM);
    Server_->Wait(5s);
}

xcb_atom_t X11Session::Atom(const char* Name)
{
    const auto Reply =
        Own(xcb_intern_atom_reply(Connection_, xcb_intern_atom(Connection_, 0, std::strlen(Name), Name), nullptr));
    return Reply ? Reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

X11Session::Property X11Session::GetProperty(xcb_window_t Window, const char* Name)
{
    const auto Reply = Own(xcb_get_property_reply(
        Connection_, xcb_get_property(Connection_, 0, Window, Atom(Name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr));
    Property Result;
    if (!Reply || Reply->type == XCB_ATOM_NONE)
        return Result;
    const auto TypeName = Own(xcb_get_atom_name_reply(Connection_, xcb_get_atom_name(Connection_, Reply->type), nullptr));
    if (TypeName)
        Result.Type.assign(xcb_get_atom_name_name(TypeName.get()), xcb_get_atom_name_name_length(TypeName.get()));
    Result.Value.assign(static_cast<const char*>(xcb_get_property_value(Reply.get())),
                        xcb_get_property_value_length(Reply.get()));
    return Result;
}

std::string X11Session::Text(xcb_window_t Window, const char* Name)
{
    return GetProperty(Window, Name).Value;
}

std::vector<std::string> X11Session::ShownTitles()
{
    std::vector<std::string> Titles;
    const auto Tree = Own(xcb_query_tree_reply(Connection_, xcb_query_tree(Connection_, Root_), nullptr));
    if (!Tree)
        return Titles;
    const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
    for (int I = 0; I < xcb_query_tree_children_length(Tree.get()); ++I) {
        const auto Attributes = Own(xcb_get_window_attributes_reply(
            Connection_, xcb_get_window_attributes(Connection_, Children[I]), nullptr));
        if (Attributes && Attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            Titles.push_back(Text(Children[I], "_NET_WM_NAME"));
    }
    return Titles;
}

xcb_window_t X11Session::WaitForWindow(std::string_view Title, xcb_window_t Not, std::chrono::milliseconds Timeout)
{
    xcb_window_t Found = 0;
    WaitUntil(
        [&] {
            const auto Tree = Own(xcb_query_tree_reply(Connection_, xcb_query_tree(Connection_, Root_), nullptr));
            if (!Tree)
                return false;
            const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
            for (int I = 0; I < xcb_query_tree_children_length(Tree.get()); ++I) {
                if (Children[I] == Not)
                    continue;
                const auto Attributes = Own(xcb_get_window_attributes_reply(
                    Connection_, xcb_get_window_attributes(Connection_, Children[I]), nullptr));
                if (Attributes && Attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                    Text(Children[I], "_NET_WM_NAME") == Title) {
                    Found = Children[I];
                    return true;
                }
            }
            return false;
        },
        Timeout);
    return Found;
}

XRect X11Session::Geometry(xcb_window_t Window)
{
    const auto Size = Own(xcb_get_geometry_reply(Connection_, xcb_get_geometry(Connection_, Window), nullptr));
    const auto Origin = Own(xcb_translate_coordinates_reply(
        Connection_, xcb_translate_coordinates(Connection_, Window, Root_, 0, 0), nullptr));
    if (!Size || !Origin)
        return {};
    return {Origin->dst_x, Origin->dst_y, Size->width, Size->height};
}

void X11Session::Close(xcb_window_t Window)
{
    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = Window;
    Message.type = Atom("WM_PROTOCOLS");
    Message.data.data32[0] = Atom("WM_DELETE_WINDOW");
    Message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(Connection_, 0, Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&Message));
    xcb_flush(Connection_);
}

void X11Session::SetRootAtoms(const char* Name, const std::vector<const char*>& Atoms)
{
    std::vector<xcb_atom_t> Values;
    for (const char* Each : Atoms)
        Values.push_back(Atom(Each));
    xcb_change_property(Connection_, XCB_PROP_MODE_REPLACE, Root_, Atom(Name), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(Values.size()), Values.data());
    xcb_flush(Connection_);
}

void X11Session::DeleteRootProperty(const char* Name)
{
    xcb_delete_property(Connection_, Root_, Atom(Name));
    xcb_flush(Connection_);
}

void X11Session::WatchRoot()
{
    const std::uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(Connection_, Root_, XCB_CW_EVENT_MASK, &Mask);
    xcb_flush(Connection_);
}

std::optional<xcb_client_message_event_t> X11Session::WaitForClientMessage(const char* Type,
                                                                            std::chrono::milliseconds Timeout)
{
    const xcb_atom_t Wanted = Atom(Type);
    std::optional<xcb_client_message_event_t> Found;
    WaitUntil(
        [&] {
            while (xcb_generic_event_t* Event = xcb_poll_for_event(Connection_)) {
                const auto Owned = Own(Event);
                if ((Event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                    const auto* Message = reinterpret_cast<const xcb_client_message_event_t*>(Event);
                    if (Message->type == Wanted) {
                        Found = *Message;
                        return true;
                    }
                }
            }
            return false;
        },
        Timeout);
    return Found;
}

void X11Session::Xdotool(const std::vector<std::string>& Args)
{
    std::vector<std::string> Argv{"xdotool"};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    int Exit = -1;
    RunTool(Argv, Environment().Set("DISPLAY", Display_), &Exit);
    if (Exit != 0)
        throw std::runtime_error("xdotool failed: " + Args.front());
}

} // namespace kibu::test
