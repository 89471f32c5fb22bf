#pragma once
// The window as screen readers and other assistive technology see it (MSAA,
// which UI Automation also reads). The form's client object is the system's
// own, with the picture areas added as simple child elements ahead of the
// boxes: the picture areas need no windows of their own, so painting, the hit
// test and the tab order stay the form's. Each box is a text object named by
// its label, whose text is its value; the system's objects for EDIT controls
// cannot know the label, which is painted, not a window.

#include "Win32Backend.h"

#include <oleacc.h>

// COM interfaces have no virtual destructors: an object deletes itself in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// What the program's accessible objects share: COM's bookkeeping, the window
// they answer for, and the system's own object for its client area, which
// answers whatever the object itself does not.
class TAccessibleObject : public IAccessible, public IOleWindow {
public:
    TAccessibleObject(const TAccessibleObject&) = delete;
    TAccessibleObject& operator=(const TAccessibleObject&) = delete;

    // The window is going: later calls fail as disconnected, and clients in
    // other processes let go of the object.
    void Disconnect();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: no type information; clients call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** Info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    // IAccessible: the system object's answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* Count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Id, IDispatch** Child) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Id, BSTR* Name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Id, BSTR* Value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Id, BSTR* Description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Id, VARIANT* Role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Id, VARIANT* State) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Id, BSTR* Help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Id, LONG* Topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Id, BSTR* Shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Id) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Ids) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Id, BSTR* Action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG Flags, VARIANT Id) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* Left, LONG* Top, LONG* Width, LONG* Height, VARIANT Id) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG Direction, VARIANT Start, VARIANT* End) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG X, LONG Y, VARIANT* Id) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Id) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT Id, BSTR Name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT Id, BSTR Value) override;

    // IOleWindow: the window, for WindowFromAccessibleObject.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* Window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override;

protected:
    explicit TAccessibleObject(HWND Window);
    virtual ~TAccessibleObject();

    // The window answered for; null once disconnected.
    HWND Window_;
    // The system's object for the window's client area; null once disconnected.
    IAccessible* System_ = nullptr;

private:
    LONG References_ = 1;
};

class TFormAccessible final : public TAccessibleObject {
public:
    explicit TFormAccessible(TWin32Form& Form);

    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* Count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Id, IDispatch** Child) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Id, BSTR* Name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Id, BSTR* Value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Id, BSTR* Description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Id, VARIANT* Role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Id, VARIANT* State) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Id, BSTR* Help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Id, LONG* Topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Id, BSTR* Shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Id, BSTR* Action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG Flags, VARIANT Id) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* Left, LONG* Top, LONG* Width, LONG* Height, VARIANT Id) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG Direction, VARIANT Start, VARIANT* End) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG X, LONG Y, VARIANT* Id) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Id) override;

private:
    // What a child id names: this object, a picture area, a child window, or nothing valid.
    struct Child {
        enum class Is { Self, Area, Window, Invalid };
        Is What = Is::Invalid;
        TPictureArea* Area = nullptr;
        HWND Window = nullptr;
    };
    Child Resolve(const VARIANT& Id) const;
    // A text: the system's for the object itself; for a picture area, AreaText
    // (none without it, or when it is empty).
    HRESULT Text(VARIANT Id, BSTR* Out, const std::string& (TPictureArea::*AreaText)() const,
                 HRESULT (STDMETHODCALLTYPE IAccessible::*System)(VARIANT, BSTR*));
    // Child element Index (from 1) as a VARIANT: an id for a picture area, an object for a window.
    HRESULT ChildVariant(LONG Index, VARIANT* Out) const;

    TForm& Owner_;
};

// An edit box: a text object named by the label whose focus control it is,
// its text its value.
class TEditAccessible final : public TAccessibleObject {
public:
    explicit TEditAccessible(TWin32Edit& Edit);

    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* Count) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Id, BSTR* Name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Id, BSTR* Value) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Id, VARIANT* Role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Id, VARIANT* State) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* Left, LONG* Top, LONG* Width, LONG* Height, VARIANT Id) override;

private:
    TEdit& Box_;
};
#pragma GCC diagnostic pop

// The picture area's child id in the form's client object.
LONG AccessibleChildId(TPictureArea& Area);
