#pragma once
// Reading a Win32 window as a screen reader does (MSAA), in the test's own process.

#include "Win32Backend.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace kibu::test {

struct ReleaseCom {
    void operator()(IUnknown* Object) const { Object->Release(); }
};
template <class T>
using Com = std::unique_ptr<T, ReleaseCom>;

inline VARIANT ChildId(LONG Id)
{
    VARIANT V;
    VariantInit(&V);
    V_VT(&V) = VT_I4;
    V_I4(&V) = Id;
    return V;
}

// Takes the string; null reads as "(null)".
inline std::string Take(BSTR Text)
{
    const std::string Result = Text != nullptr ? Narrow(std::wstring(Text, SysStringLen(Text))) : "(null)";
    SysFreeString(Text);
    return Result;
}

// The window's client object, as a screen reader asks for it.
inline Com<IAccessible> ClientObject(HWND Window)
{
    IAccessible* Object = nullptr;
    EXPECT_EQ(AccessibleObjectFromWindow(Window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&Object)),
              S_OK);
    return Com<IAccessible>(Object);
}

struct WinEvent {
    DWORD Event;
    HWND Window;
    LONG Object;
    LONG Child;
    bool operator==(const WinEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const WinEvent& E)
{
    return Out << "event " << std::hex << E.Event << std::dec << " object " << E.Object << " child " << E.Child;
}

// Records the object events of this process, as a screen reader gets them
// (out of context: delivered while the thread takes messages).
class WinEventRecorder {
public:
    WinEventRecorder()
    {
        Events_.clear();
        Hook_ = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr, &Record,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~WinEventRecorder() { UnhookWinEvent(Hook_); }
    WinEventRecorder(const WinEventRecorder&) = delete;
    WinEventRecorder& operator=(const WinEventRecorder&) = delete;

    bool Hooked() const { return Hook_ != nullptr; }
    // The events about Window's client object so far, after taking messages for
    // a while; the list is emptied.
    std::vector<WinEvent> Take(HWND Window)
    {
        const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < End) {
            MSG Message;
            while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&Message);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<WinEvent> Result;
        for (const WinEvent& E : Events_)
            if (E.Window == Window && E.Object == OBJID_CLIENT)
                Result.push_back(E);
        Events_.clear();
        return Result;
    }

private:
    static void CALLBACK Record(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG Child, DWORD, DWORD)
    {
        Events_.push_back({Event, Window, Object, Child});
    }
    static inline std::vector<WinEvent> Events_;
    HWINEVENTHOOK Hook_ = nullptr;
};

} // namespace kibu::test
