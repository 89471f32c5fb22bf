// The window's objects for assistive technology: the form's client object,
// with the picture areas as child elements 1..n, then the boxes; and each
// box's own, named by its label.

#include "Win32Accessible.h"

namespace {

// Lists direct children from the top of the Z order down, hidden ones included. The position in
// this list decides a window's child number in Resolve, so leaving windows out here would shift
// the numbers of those after them.
std::vector<HWND> ChildWindows(HWND Parent)
{
    std::vector<HWND> Result;
    for (HWND Child = GetWindow(Parent, GW_CHILD); Child != nullptr; Child = GetWindow(Child, GW_HWNDNEXT))
        Result.push_back(Child);
    return Result;
}

// The length is passed explicitly, so empty text gives an empty string, not null; null means that
// memory ran out. The caller owns the result and frees it with SysFreeString.
BSTR NewBstr(const std::string& Utf8)
{
    const std::wstring Text = Wide(Utf8);
    return SysAllocStringLen(Text.data(), static_cast<UINT>(Text.size()));
}

// The area's bounds on the screen, as accLocation gives them.
RECT ScreenBounds(TPictureArea& Area)
{
    // DeviceRect answers in the form's client coordinates; the mapping below moves them to the
    // screen.
    RECT R = Win32Form(Area.Owner()).DeviceRect(Area.Bounds());
    // A null target window stands for the screen. The RECT is handed over as its two corner
    // points, hence the count of 2.
    MapWindowPoints(Win32Handle(Area.Owner()), nullptr, reinterpret_cast<POINT*>(&R), 2);
    return R;
}

// A minimised window still counts as visible for IsWindowVisible, so IsIconic is asked separately.
// An area without width or height is treated as hidden too.
bool Shown(TPictureArea& Area)
{
    const HWND Form = Win32Handle(Area.Owner());
    return IsWindowVisible(Form) && !IsIconic(Form) && Area.Bounds().Width() > 0 && Area.Bounds().Height() > 0;
}

// The system's answer, unless the object is disconnected (Window null).
template <class Call>
HRESULT AskSystem(HWND Window, IAccessible* System, Call Ask)
{
    // The window is checked first so that a disconnected object reports just that. E_FAIL is left
    // for a live window whose system object could not be created.
    if (Window == nullptr)
        return CO_E_OBJNOTCONNECTED;
    return System != nullptr ? Ask(*System) : E_FAIL;
}

// Empty text succeeds with an empty string. Callers that want to answer S_FALSE for "no text" test
// for it before they come here.
HRESULT PutText(const std::string& Text, BSTR* Out)
{
    *Out = NewBstr(Text);
    return *Out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutLong(LONG Value, VARIANT* Out)
{
    V_VT(Out) = VT_I4;
    V_I4(Out) = Value;
    return S_OK;
}

// A box has no numbered children, so its object accepts CHILDID_SELF and refuses other ids.
bool IsSelf(const VARIANT& Id)
{
    return V_VT(&Id) == VT_I4 && V_I4(&Id) == CHILDID_SELF;
}

// A child window as the form's child: its client object, which for a box is
// the program's own, named by its label (the system's window object could not
// name it).
HRESULT BoxObject(HWND Window, IDispatch** Object)
{
    // The reference that comes back belongs to the caller, who releases it or passes it on.
    return AccessibleObjectFromWindow(Window, OBJID_CLIENT, __uuidof(IDispatch), reinterpret_cast<void**>(Object));
}

} // namespace

// Gives the number that Resolve turns back into the same area: the third area gets 3. An area not
// found in its form's list yields CHILDID_SELF, which stands for the form itself.
LONG AccessibleChildId(TPictureArea& Area)
{
    const std::vector<TPictureArea*> Areas = Area.Owner().ControlsOf<TPictureArea>();
    // Numbers follow the order of ControlsOf, counted from 1. Resolve and accHitTest count the
    // same way, and all three have to stay in step.
    for (std::size_t I = 0; I < Areas.size(); ++I)
        if (Areas[I] == &Area)
            return static_cast<LONG>(I + 1);
    return CHILDID_SELF;
}

// Keeps the system's standard object for the window's client area beside our own; methods not
// overridden pass their questions to it. If its creation fails, System_ stays null and AskSystem
// answers E_FAIL.
TAccessibleObject::TAccessibleObject(HWND Window) : Window_(Window)
{
    CreateStdAccessibleObject(Window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&System_));
}

TAccessibleObject::~TAccessibleObject()
{
    if (System_ != nullptr)
        System_->Release();
}

// Clients may hold references long after the window is gone. With Window_ null, later calls report
// CO_E_OBJNOTCONNECTED and do not reach for the window or its controls.
void TAccessibleObject::Disconnect()
{
    Window_ = nullptr;
    if (System_ != nullptr) {
        System_->Release();
        // Cleared so that the destructor does not release it a second time.
        System_ = nullptr;
    }
    // Cuts off clients in other processes. It stands last because the references it drops may be
    // the final ones, and no member may be touched after that.
    CoDisconnectObject(static_cast<IAccessible*>(this), 0);
}

// IUnknown is answered with the IAccessible pointer. COM compares objects by that pointer, so it
// has to be the same one whichever interface the question comes through.
HRESULT TAccessibleObject::QueryInterface(REFIID Iid, void** Object)
{
    if (Object == nullptr)
        return E_POINTER;
    // No IEnumVARIANT: the system's would leave the picture areas out, and
    // without one clients list the children through get_accChild.
    if (Iid == __uuidof(IUnknown) || Iid == __uuidof(IDispatch) || Iid == __uuidof(IAccessible))
        *Object = static_cast<IAccessible*>(this);
    else if (Iid == __uuidof(IOleWindow))
        *Object = static_cast<IOleWindow*>(this);
    else {
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    // The caller receives a reference of its own and must release it.
    AddRef();
    return S_OK;
}

ULONG TAccessibleObject::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&References_));
}

// The count to return is held in a local, since References_ is gone once the object has deleted
// itself.
ULONG TAccessibleObject::Release()
{
    const LONG Left = InterlockedDecrement(&References_);
    if (Left == 0)
        delete this;
    return static_cast<ULONG>(Left);
}

// Reports no type information, and the other IDispatch methods are refused: clients have to call
// IAccessible directly, not by name through Invoke.
HRESULT TAccessibleObject::GetTypeInfoCount(UINT* Count)
{
    if (Count == nullptr)
        return E_POINTER;
    *Count = 0;
    return S_OK;
}

HRESULT TAccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo** Info)
{
    if (Info != nullptr)
        *Info = nullptr;
    return E_NOTIMPL;
}

HRESULT TAccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT TAccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

// The pattern of the forwarding methods below: refuse a null out pointer, clear the result, then
// ask the system's object. Clearing first means that a failed call leaves no garbage for the
// client to free.
HRESULT TAccessibleObject::get_accParent(IDispatch** Parent)
{
    if (Parent == nullptr)
        return E_POINTER;
    *Parent = nullptr;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accParent(Parent); });
}

HRESULT TAccessibleObject::get_accChildCount(LONG* Count)
{
    if (Count == nullptr)
        return E_POINTER;
    *Count = 0;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accChildCount(Count); });
}

HRESULT TAccessibleObject::get_accChild(VARIANT Id, IDispatch** Child)
{
    if (Child == nullptr)
        return E_POINTER;
    *Child = nullptr;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accChild(Id, Child); });
}

HRESULT TAccessibleObject::get_accName(VARIANT Id, BSTR* Name)
{
    if (Name == nullptr)
        return E_POINTER;
    *Name = nullptr;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accName(Id, Name); });
}

HRESULT TAccessibleObject::get_accValue(VARIANT Id, BSTR* Value)
{
    if (Value == nullptr)
        return E_POINTER;
    *Value = nullptr;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accValue(Id, Value); });
}

HRESULT TAccessibleObject::get_accDescription(VARIANT Id, BSTR* Description)
{
    if (Description == nullptr)
        return E_POINTER;
    *Description = nullptr;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accDescription(Id, Description); });
}

HRESULT TAccessibleObject::get_accRole(VARIANT Id, VARIANT* Role)
{
    if (Role == nullptr)
        return E_POINTER;
    // VariantInit, not VariantClear: the caller's variant may hold uninitialised memory, and
    // clearing it could free a pointer that was never one.
    VariantInit(Role);
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accRole(Id, Role); });
}

HRESULT TAccessibleObject::get_accState(VARIANT Id, VARIANT* State)
{
    if (State == nullptr)
        return E_POINTER;
    VariantInit(State);
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accState(Id, State); });
}

HRESULT TAccessibleObject::get_accHelp(VARIANT Id, BSTR* Help)
{
    if (Help == nullptr)
        return E_POINTER;
    *Help = nullptr;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accHelp(Id, Help); });
}

HRESULT TAccessibleObject::get_accHelpTopic(BSTR* File, VARIANT Id, LONG* Topic)
{
    if (File == nullptr || Topic == nullptr)
        return E_POINTER;
    *File = nullptr;
    *Topic = 0;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accHelpTopic(File, Id, Topic); });
}

HRESULT TAccessibleObject::get_accKeyboardShortcut(VARIANT Id, BSTR* Shortcut)
{
    if (Shortcut == nullptr)
        return E_POINTER;
    *Shortcut = nullptr;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accKeyboardShortcut(Id, Shortcut); });
}

HRESULT TAccessibleObject::get_accFocus(VARIANT* Id)
{
    if (Id == nullptr)
        return E_POINTER;
    VariantInit(Id);
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accFocus(Id); });
}

HRESULT TAccessibleObject::get_accSelection(VARIANT* Ids)
{
    if (Ids == nullptr)
        return E_POINTER;
    VariantInit(Ids);
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accSelection(Ids); });
}

HRESULT TAccessibleObject::get_accDefaultAction(VARIANT Id, BSTR* Action)
{
    if (Action == nullptr)
        return E_POINTER;
    *Action = nullptr;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.get_accDefaultAction(Id, Action); });
}

HRESULT TAccessibleObject::accSelect(LONG Flags, VARIANT Id)
{
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.accSelect(Flags, Id); });
}

HRESULT TAccessibleObject::accLocation(LONG* Left, LONG* Top, LONG* Width, LONG* Height, VARIANT Id)
{
    if (Left == nullptr || Top == nullptr || Width == nullptr || Height == nullptr)
        return E_POINTER;
    *Left = *Top = *Width = *Height = 0;
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.accLocation(Left, Top, Width, Height, Id); });
}

HRESULT TAccessibleObject::accNavigate(LONG Direction, VARIANT Start, VARIANT* End)
{
    if (End == nullptr)
        return E_POINTER;
    VariantInit(End);
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.accNavigate(Direction, Start, End); });
}

HRESULT TAccessibleObject::accHitTest(LONG X, LONG Y, VARIANT* Id)
{
    if (Id == nullptr)
        return E_POINTER;
    VariantInit(Id);
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.accHitTest(X, Y, Id); });
}

HRESULT TAccessibleObject::accDoDefaultAction(VARIANT Id)
{
    return AskSystem(Window_, System_, [&](IAccessible& S) { return S.accDoDefaultAction(Id); });
}

// Clients may not set a name or a value; both setters are refused whatever the id.
HRESULT TAccessibleObject::put_accName(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT TAccessibleObject::put_accValue(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

// Answers from Window_ alone, so it works even without the system's object. Inside the class this
// name hides the API function GetWindow, which ChildWindows, outside the class, calls.
HRESULT TAccessibleObject::GetWindow(HWND* Window)
{
    if (Window == nullptr)
        return E_POINTER;
    *Window = Window_;
    return Window_ != nullptr ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT TAccessibleObject::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

// Methods that use Owner_ look at Window_ first, so after Disconnect the form's controls are no
// longer consulted.
TFormAccessible::TFormAccessible(TWin32Form& Form) : TAccessibleObject(Form.Handle), Owner_(Form.Owner) {}

// Turns a child id into what it stands for. With 2 areas and 3 child windows, 0 is the form, 1 and
// 2 are the areas and 3 to 5 the windows; 4 picks Windows[4 - 2 - 1], the second. Any other
// number, negative ones included, gives an empty Child, which the callers refuse.
TFormAccessible::Child TFormAccessible::Resolve(const VARIANT& Id) const
{
    if (V_VT(&Id) != VT_I4)
        return {};
    const LONG N = V_I4(&Id);
    if (N == CHILDID_SELF)
        return {Child::Is::Self};
    const std::vector<TPictureArea*> Areas = Owner_.ControlsOf<TPictureArea>();
    const auto AreaCount = static_cast<LONG>(Areas.size());
    if (N >= 1 && N <= AreaCount)
        return {Child::Is::Area, Areas[static_cast<std::size_t>(N - 1)]};
    // Both lists are read afresh on each call, so an id is good only as long as the controls and
    // the windows' Z order stay as they were.
    const std::vector<HWND> Windows = ChildWindows(Window_);
    if (N > AreaCount && N - AreaCount <= static_cast<LONG>(Windows.size()))
        return {Child::Is::Window, nullptr, Windows[static_cast<std::size_t>(N - AreaCount - 1)]};
    return {};
}

// Packs a child the way accNavigate hands it out: an area as its plain number, a window as an
// object. An index that is neither gives S_FALSE and an empty variant.
HRESULT TFormAccessible::ChildVariant(LONG Index, VARIANT* Out) const
{
    VariantInit(Out);
    VARIANT Id;
    V_VT(&Id) = VT_I4;
    V_I4(&Id) = Index;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area) {
        *Out = Id;
        return S_OK;
    }
    if (C.What != Child::Is::Window)
        return S_FALSE;
    IDispatch* Object = nullptr;
    const HRESULT Result = BoxObject(C.Window, &Object);
    if (FAILED(Result))
        return Result;
    // The reference obtained from BoxObject moves into the variant, so it is not released here;
    // the client's VariantClear does that.
    V_VT(Out) = VT_DISPATCH;
    V_DISPATCH(Out) = Object;
    return S_OK;
}

// Has to count just what Resolve can number: 1 area and 5 child windows make 6, and ids 1 to 6 all
// resolve.
HRESULT TFormAccessible::get_accChildCount(LONG* Count)
{
    if (Count == nullptr)
        return E_POINTER;
    *Count = 0;
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    *Count = static_cast<LONG>(Owner_.ControlsOf<TPictureArea>().size() + ChildWindows(Window_).size());
    return S_OK;
}

HRESULT TFormAccessible::get_accChild(VARIANT Id, IDispatch** Object)
{
    if (Object == nullptr)
        return E_POINTER;
    *Object = nullptr;
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area)
        return S_FALSE; // a simple element: its parent answers for it
    // Id 0 falls through to E_INVALIDARG: the form is not its own child.
    if (C.What == Child::Is::Window)
        return BoxObject(C.Window, Object);
    return E_INVALIDARG;
}

// The shared path of the text properties. AreaText reads the property from a picture area, or is
// null where areas have none; System names the same property on the system's object, used for the
// form itself. Child windows are refused, since each answers through its own object.
HRESULT TFormAccessible::Text(VARIANT Id, BSTR* Out, const std::string& (TPictureArea::*AreaText)() const,
                              HRESULT (STDMETHODCALLTYPE IAccessible::*System)(VARIANT, BSTR*))
{
    if (Out == nullptr)
        return E_POINTER;
    *Out = nullptr;
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area) {
        // S_FALSE with a null string says that the area has no such text, as distinct from a
        // failure.
        if (AreaText == nullptr || (C.Area->*AreaText)().empty())
            return S_FALSE;
        *Out = NewBstr((C.Area->*AreaText)());
        return *Out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    if (C.What == Child::Is::Self)
        return System_ != nullptr ? (System_->*System)(Id, Out) : E_FAIL;
    return E_INVALIDARG;
}

HRESULT TFormAccessible::get_accName(VARIANT Id, BSTR* Name)
{
    return Text(Id, Name, &TPictureArea::Name, &IAccessible::get_accName);
}

HRESULT TFormAccessible::get_accDescription(VARIANT Id, BSTR* Description)
{
    // The window itself tells what its pictures show, read as it appears.
    if (Description != nullptr && Window_ != nullptr && Resolve(Id).What == Child::Is::Self) {
        const std::string Text = AccessibleDescription(Owner_);
        // With no description to give, the call goes on to Text below, which asks the system. Null
        // pointers and a disconnected object take that way too and get their error codes there.
        if (!Text.empty())
            return PutText(Text, Description);
    }
    return Text(Id, Description, &TPictureArea::Description, &IAccessible::get_accDescription);
}

// Picture areas carry no value, so null stands in for the reader and they answer S_FALSE. The
// three methods after this one work the same way.
HRESULT TFormAccessible::get_accValue(VARIANT Id, BSTR* Value)
{
    return Text(Id, Value, nullptr, &IAccessible::get_accValue);
}

HRESULT TFormAccessible::get_accHelp(VARIANT Id, BSTR* Help)
{
    return Text(Id, Help, nullptr, &IAccessible::get_accHelp);
}

HRESULT TFormAccessible::get_accKeyboardShortcut(VARIANT Id, BSTR* Shortcut)
{
    return Text(Id, Shortcut, nullptr, &IAccessible::get_accKeyboardShortcut);
}

HRESULT TFormAccessible::get_accDefaultAction(VARIANT Id, BSTR* Action)
{
    return Text(Id, Action, nullptr, &IAccessible::get_accDefaultAction);
}

HRESULT TFormAccessible::get_accRole(VARIANT Id, VARIANT* Role)
{
    if (Role == nullptr)
        return E_POINTER;
    VariantInit(Role);
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    // An area has no object of its own to ask, so the form states its role.
    if (C.What == Child::Is::Area) {
        V_VT(Role) = VT_I4;
        V_I4(Role) = ROLE_SYSTEM_CHART;
        return S_OK;
    }
    // The base class is named explicitly; a plain call would come back to this override without
    // end.
    if (C.What == Child::Is::Self)
        return TAccessibleObject::get_accRole(Id, Role);
    return E_INVALIDARG;
}

HRESULT TFormAccessible::get_accState(VARIANT Id, VARIANT* State)
{
    if (State == nullptr)
        return E_POINTER;
    VariantInit(State);
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area) {
        // Never focusable: the keyboard passes it by.
        V_VT(State) = VT_I4;
        // Zero is the normal state, with no flags set. The area counts as invisible when the form
        // is hidden or minimised, or when the area itself is empty.
        V_I4(State) = Shown(*C.Area) ? 0 : STATE_SYSTEM_INVISIBLE;
        return S_OK;
    }
    if (C.What == Child::Is::Self)
        return TAccessibleObject::get_accState(Id, State);
    return E_INVALIDARG;
}

HRESULT TFormAccessible::get_accHelpTopic(BSTR* File, VARIANT Id, LONG* Topic)
{
    if (File == nullptr || Topic == nullptr)
        return E_POINTER;
    *File = nullptr;
    *Topic = 0;
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area)
        return S_FALSE;
    if (C.What == Child::Is::Self)
        return TAccessibleObject::get_accHelpTopic(File, Id, Topic);
    return E_INVALIDARG;
}

HRESULT TFormAccessible::accSelect(LONG Flags, VARIANT Id)
{
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    // An area cannot take the focus or be selected, and this code tells the client that the
    // element does not support the call.
    if (C.What == Child::Is::Area)
        return DISP_E_MEMBERNOTFOUND;
    if (C.What == Child::Is::Self)
        return TAccessibleObject::accSelect(Flags, Id);
    return E_INVALIDARG;
}

HRESULT TFormAccessible::accLocation(LONG* Left, LONG* Top, LONG* Width, LONG* Height, VARIANT Id)
{
    if (Left == nullptr || Top == nullptr || Width == nullptr || Height == nullptr)
        return E_POINTER;
    *Left = *Top = *Width = *Height = 0;
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area) {
        // The result is a corner and a size in screen pixels: edges at 100 and 340 give a left of
        // 100 and a width of 240.
        const RECT R = ScreenBounds(*C.Area);
        *Left = R.left;
        *Top = R.top;
        *Width = R.right - R.left;
        *Height = R.bottom - R.top;
        return S_OK;
    }
    if (C.What == Child::Is::Self)
        return TAccessibleObject::accLocation(Left, Top, Width, Height, Id);
    return E_INVALIDARG;
}

// Steps through the children in the order of their ids, starting from the form or from an area. A
// child window is no valid start here, as navigation from it belongs to its own object.
HRESULT TFormAccessible::accNavigate(LONG Direction, VARIANT Start, VARIANT* End)
{
    if (End == nullptr)
        return E_POINTER;
    VariantInit(End);
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Start);
    LONG Count = 0;
    // The count covers areas and windows together. With 2 areas and 3 windows, the step after area
    // 2 is child 3, the first window, which ChildVariant returns as an object.
    get_accChildCount(&Count);
    if (C.What == Child::Is::Self) {
        if (Direction == NAVDIR_FIRSTCHILD)
            return Count > 0 ? ChildVariant(1, End) : S_FALSE;
        if (Direction == NAVDIR_LASTCHILD)
            return Count > 0 ? ChildVariant(Count, End) : S_FALSE;
        // Moves to the form's own neighbours are left to the system.
        return TAccessibleObject::accNavigate(Direction, Start, End);
    }
    if (C.What != Child::Is::Area || Direction == NAVDIR_FIRSTCHILD || Direction == NAVDIR_LASTCHILD)
        return E_INVALIDARG;
    // Reading the number directly is sound here: Resolve gives an area only for a VT_I4 id.
    const LONG Index = V_I4(&Start);
    if (Direction == NAVDIR_NEXT && Index < Count)
        return ChildVariant(Index + 1, End);
    if (Direction == NAVDIR_PREVIOUS && Index > 1)
        return ChildVariant(Index - 1, End);
    // Reached at either end of the list, and for directions such as up or left, which have no
    // meaning among the areas.
    return S_FALSE;
}

HRESULT TFormAccessible::accHitTest(LONG X, LONG Y, VARIANT* Id)
{
    if (Id == nullptr)
        return E_POINTER;
    VariantInit(Id);
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const HWND Form = Window_;
    // X and Y are screen coordinates. A converted copy serves the window test below, while the
    // areas are compared with the original point. Hidden child windows are skipped, so they do not
    // cover an area beneath them.
    POINT Client{X, Y};
    // Over the face itself, not over a child window, a point may fall on a picture area.
    if (IsWindowVisible(Form) && ScreenToClient(Form, &Client) &&
        ChildWindowFromPointEx(Form, Client, CWP_SKIPINVISIBLE) == Form) {
        const std::vector<TPictureArea*> Areas = Owner_.ControlsOf<TPictureArea>();
        for (std::size_t I = 0; I < Areas.size(); ++I) {
            const RECT R = ScreenBounds(*Areas[I]);
            // Where areas overlap, the first in the list wins. PtInRect leaves out the right and
            // bottom edges: an area from 100 to 340 is hit at 339 but not at 340.
            if (Shown(*Areas[I]) && PtInRect(&R, POINT{X, Y})) {
                V_VT(Id) = VT_I4;
                V_I4(Id) = static_cast<LONG>(I + 1);
                return S_OK;
            }
        }
    }
    // Points on a child window, on the bare face or outside the form are the system's to answer.
    return TAccessibleObject::accHitTest(X, Y, Id);
}

HRESULT TFormAccessible::accDoDefaultAction(VARIANT Id)
{
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    // A picture has nothing to press, so an area reports that it has no default action.
    if (C.What == Child::Is::Area)
        return DISP_E_MEMBERNOTFOUND;
    if (C.What == Child::Is::Self)
        return TAccessibleObject::accDoDefaultAction(Id);
    return E_INVALIDARG;
}


// The object of one edit box. Its name, value, role, state and place are answered here from the
// control and its window; the rest goes to the system through the base class.
TEditAccessible::TEditAccessible(TWin32Edit& Edit) : TAccessibleObject(Edit.Handle), Box_(Edit.Owner) {}

HRESULT TEditAccessible::get_accChildCount(LONG* Count)
{
    if (Count == nullptr)
        return E_POINTER;
    *Count = 0;
    // The count stays at zero: a box has no children, which is why its other methods refuse ids
    // besides CHILDID_SELF.
    return Window_ != nullptr ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT TEditAccessible::get_accName(VARIANT Id, BSTR* Name)
{
    if (Name == nullptr)
        return E_POINTER;
    *Name = nullptr;
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(Id))
        return E_INVALIDARG;
    const std::string Text = AccessibleName(Box_);
    // A box that no label names answers S_FALSE and a null string, so clients can tell a missing
    // name from an error.
    return !Text.empty() ? PutText(Text, Name) : S_FALSE;
}

HRESULT TEditAccessible::get_accValue(VARIANT Id, BSTR* Value)
{
    if (Value == nullptr)
        return E_POINTER;
    *Value = nullptr;
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    // An empty box still has a value: the client gets S_OK with an empty string, unlike a missing
    // name above.
    return IsSelf(Id) ? PutText(Box_.Text(), Value) : E_INVALIDARG;
}

HRESULT TEditAccessible::get_accRole(VARIANT Id, VARIANT* Role)
{
    if (Role == nullptr)
        return E_POINTER;
    VariantInit(Role);
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    return IsSelf(Id) ? PutLong(ROLE_SYSTEM_TEXT, Role) : E_INVALIDARG;
}

HRESULT TEditAccessible::get_accState(VARIANT Id, VARIANT* State)
{
    if (State == nullptr)
        return E_POINTER;
    VariantInit(State);
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(Id))
        return E_INVALIDARG;
    // Flags are collected one by one: a read-only box that has the focus and is on view reports
    // focusable, read-only and focused together.
    LONG Flags = STATE_SYSTEM_FOCUSABLE;
    if (Box_.ReadOnly())
        Flags |= STATE_SYSTEM_READONLY;
    if (Box_.Focused())
        Flags |= STATE_SYSTEM_FOCUSED;
    // IsWindowVisible also looks at the parents, so a box on a hidden form is reported invisible
    // too.
    if (!IsWindowVisible(Window_))
        Flags |= STATE_SYSTEM_INVISIBLE;
    return PutLong(Flags, State);
}

HRESULT TEditAccessible::accLocation(LONG* Left, LONG* Top, LONG* Width, LONG* Height, VARIANT Id)
{
    if (Left == nullptr || Top == nullptr || Width == nullptr || Height == nullptr)
        return E_POINTER;
    *Left = *Top = *Width = *Height = 0;
    if (Window_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(Id))
        return E_INVALIDARG;
    // Starts as zeros, so a failed GetWindowRect leaves an empty rectangle. The call gives the
    // whole window, border included, already in screen coordinates, so no mapping is needed as it
    // is for areas.
    RECT R{};
    GetWindowRect(Window_, &R);
    *Left = R.left;
    *Top = R.top;
    *Width = R.right - R.left;
    *Height = R.bottom - R.top;
    return S_OK;
}
