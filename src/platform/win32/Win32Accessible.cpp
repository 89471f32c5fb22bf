// The form's client object for assistive technology: the picture areas as
// child elements 1..n, then the child windows, as the system lists them.

#include "Win32Accessible.h"

namespace {

std::vector<HWND> ChildWindows(HWND Parent)
{
    std::vector<HWND> Result;
    for (HWND Child = GetWindow(Parent, GW_CHILD); Child != nullptr; Child = GetWindow(Child, GW_HWNDNEXT))
        Result.push_back(Child);
    return Result;
}

BSTR NewBstr(const std::string& Utf8)
{
    const std::wstring Text = Wide(Utf8);
    return SysAllocStringLen(Text.data(), static_cast<UINT>(Text.size()));
}

// The area's bounds on the screen, as accLocation gives them.
RECT ScreenBounds(TPictureArea& Area)
{
    RECT R = Win32Form(Area.Owner()).DeviceRect(Area.Bounds());
    MapWindowPoints(Win32Handle(Area.Owner()), nullptr, reinterpret_cast<POINT*>(&R), 2);
    return R;
}

bool Shown(TPictureArea& Area)
{
    const HWND Form = Win32Handle(Area.Owner());
    return IsWindowVisible(Form) && !IsIconic(Form) && Area.Bounds().Width > 0 && Area.Bounds().Height > 0;
}

} // namespace

LONG AccessibleChildId(TPictureArea& Area)
{
    const std::vector<TPictureArea*> Areas = Area.Owner().ControlsOf<TPictureArea>();
    for (std::size_t I = 0; I < Areas.size(); ++I)
        if (Areas[I] == &Area)
            return static_cast<LONG>(I + 1);
    return CHILDID_SELF;
}

TFormAccessible::TFormAccessible(TWin32Form& Form) : Form_(&Form)
{
    // The system's object answers for the client area itself: its name, role,
    // state, place, parent and focus.
    CreateStdAccessibleObject(Form.Handle, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&System_));
}

TFormAccessible::~TFormAccessible()
{
    if (System_ != nullptr)
        System_->Release();
}

void TFormAccessible::Disconnect()
{
    Form_ = nullptr;
    if (System_ != nullptr) {
        System_->Release();
        System_ = nullptr;
    }
    CoDisconnectObject(static_cast<IAccessible*>(this), 0);
}

TFormAccessible::Child TFormAccessible::Resolve(const VARIANT& Id) const
{
    if (V_VT(&Id) != VT_I4)
        return {};
    const LONG N = V_I4(&Id);
    if (N == CHILDID_SELF)
        return {Child::Is::Self};
    const std::vector<TPictureArea*> Areas = Form_->Owner.ControlsOf<TPictureArea>();
    const auto AreaCount = static_cast<LONG>(Areas.size());
    if (N >= 1 && N <= AreaCount)
        return {Child::Is::Area, Areas[static_cast<std::size_t>(N - 1)]};
    const std::vector<HWND> Windows = ChildWindows(Form_->Handle);
    if (N > AreaCount && N - AreaCount <= static_cast<LONG>(Windows.size()))
        return {Child::Is::Window, nullptr, Windows[static_cast<std::size_t>(N - AreaCount - 1)]};
    return {};
}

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
    const HRESULT Result =
        AccessibleObjectFromWindow(C.Window, OBJID_WINDOW, __uuidof(IDispatch), reinterpret_cast<void**>(&Object));
    if (FAILED(Result))
        return Result;
    V_VT(Out) = VT_DISPATCH;
    V_DISPATCH(Out) = Object;
    return S_OK;
}

HRESULT TFormAccessible::QueryInterface(REFIID Iid, void** Object)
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
    AddRef();
    return S_OK;
}

ULONG TFormAccessible::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&References_));
}

ULONG TFormAccessible::Release()
{
    const LONG Left = InterlockedDecrement(&References_);
    if (Left == 0)
        delete this;
    return static_cast<ULONG>(Left);
}

HRESULT TFormAccessible::GetTypeInfoCount(UINT* Count)
{
    if (Count == nullptr)
        return E_POINTER;
    *Count = 0;
    return S_OK;
}

HRESULT TFormAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** Info)
{
    if (Info != nullptr)
        *Info = nullptr;
    return E_NOTIMPL;
}

HRESULT TFormAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT TFormAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT TFormAccessible::get_accParent(IDispatch** Parent)
{
    if (Parent == nullptr)
        return E_POINTER;
    *Parent = nullptr;
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    return System_ != nullptr ? System_->get_accParent(Parent) : E_FAIL;
}

HRESULT TFormAccessible::get_accChildCount(LONG* Count)
{
    if (Count == nullptr)
        return E_POINTER;
    *Count = 0;
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    *Count = static_cast<LONG>(Form_->Owner.ControlsOf<TPictureArea>().size() + ChildWindows(Form_->Handle).size());
    return S_OK;
}

HRESULT TFormAccessible::get_accChild(VARIANT Id, IDispatch** Object)
{
    if (Object == nullptr)
        return E_POINTER;
    *Object = nullptr;
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area)
        return S_FALSE; // a simple element: its parent answers for it
    if (C.What == Child::Is::Window)
        return AccessibleObjectFromWindow(C.Window, OBJID_WINDOW, __uuidof(IDispatch), reinterpret_cast<void**>(Object));
    return E_INVALIDARG;
}

HRESULT TFormAccessible::Text(VARIANT Id, BSTR* Out, const std::string& (TPictureArea::*AreaText)() const,
                              HRESULT (STDMETHODCALLTYPE IAccessible::*System)(VARIANT, BSTR*))
{
    if (Out == nullptr)
        return E_POINTER;
    *Out = nullptr;
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area) {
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
    return Text(Id, Description, &TPictureArea::Description, &IAccessible::get_accDescription);
}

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
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area) {
        V_VT(Role) = VT_I4;
        V_I4(Role) = ROLE_SYSTEM_CHART;
        return S_OK;
    }
    if (C.What == Child::Is::Self)
        return System_ != nullptr ? System_->get_accRole(Id, Role) : E_FAIL;
    return E_INVALIDARG;
}

HRESULT TFormAccessible::get_accState(VARIANT Id, VARIANT* State)
{
    if (State == nullptr)
        return E_POINTER;
    VariantInit(State);
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area) {
        // Never focusable: the keyboard passes it by.
        V_VT(State) = VT_I4;
        V_I4(State) = Shown(*C.Area) ? 0 : STATE_SYSTEM_INVISIBLE;
        return S_OK;
    }
    if (C.What == Child::Is::Self)
        return System_ != nullptr ? System_->get_accState(Id, State) : E_FAIL;
    return E_INVALIDARG;
}

HRESULT TFormAccessible::get_accHelpTopic(BSTR* File, VARIANT Id, LONG* Topic)
{
    if (File == nullptr || Topic == nullptr)
        return E_POINTER;
    *File = nullptr;
    *Topic = 0;
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area)
        return S_FALSE;
    if (C.What == Child::Is::Self)
        return System_ != nullptr ? System_->get_accHelpTopic(File, Id, Topic) : E_FAIL;
    return E_INVALIDARG;
}

HRESULT TFormAccessible::get_accFocus(VARIANT* Id)
{
    if (Id == nullptr)
        return E_POINTER;
    VariantInit(Id);
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    return System_ != nullptr ? System_->get_accFocus(Id) : E_FAIL;
}

HRESULT TFormAccessible::get_accSelection(VARIANT* Ids)
{
    if (Ids == nullptr)
        return E_POINTER;
    VariantInit(Ids);
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    return System_ != nullptr ? System_->get_accSelection(Ids) : E_FAIL;
}

HRESULT TFormAccessible::accSelect(LONG Flags, VARIANT Id)
{
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area)
        return DISP_E_MEMBERNOTFOUND;
    if (C.What == Child::Is::Self)
        return System_ != nullptr ? System_->accSelect(Flags, Id) : E_FAIL;
    return E_INVALIDARG;
}

HRESULT TFormAccessible::accLocation(LONG* Left, LONG* Top, LONG* Width, LONG* Height, VARIANT Id)
{
    if (Left == nullptr || Top == nullptr || Width == nullptr || Height == nullptr)
        return E_POINTER;
    *Left = *Top = *Width = *Height = 0;
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area) {
        const RECT R = ScreenBounds(*C.Area);
        *Left = R.left;
        *Top = R.top;
        *Width = R.right - R.left;
        *Height = R.bottom - R.top;
        return S_OK;
    }
    if (C.What == Child::Is::Self)
        return System_ != nullptr ? System_->accLocation(Left, Top, Width, Height, Id) : E_FAIL;
    return E_INVALIDARG;
}

HRESULT TFormAccessible::accNavigate(LONG Direction, VARIANT Start, VARIANT* End)
{
    if (End == nullptr)
        return E_POINTER;
    VariantInit(End);
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Start);
    LONG Count = 0;
    get_accChildCount(&Count);
    if (C.What == Child::Is::Self) {
        if (Direction == NAVDIR_FIRSTCHILD)
            return Count > 0 ? ChildVariant(1, End) : S_FALSE;
        if (Direction == NAVDIR_LASTCHILD)
            return Count > 0 ? ChildVariant(Count, End) : S_FALSE;
        return System_ != nullptr ? System_->accNavigate(Direction, Start, End) : E_FAIL;
    }
    if (C.What != Child::Is::Area || Direction == NAVDIR_FIRSTCHILD || Direction == NAVDIR_LASTCHILD)
        return E_INVALIDARG;
    const LONG Index = V_I4(&Start);
    if (Direction == NAVDIR_NEXT && Index < Count)
        return ChildVariant(Index + 1, End);
    if (Direction == NAVDIR_PREVIOUS && Index > 1)
        return ChildVariant(Index - 1, End);
    return S_FALSE;
}

HRESULT TFormAccessible::accHitTest(LONG X, LONG Y, VARIANT* Id)
{
    if (Id == nullptr)
        return E_POINTER;
    VariantInit(Id);
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const HWND Form = Form_->Handle;
    POINT Client{X, Y};
    // Over the face itself, not over a child window, a point may fall on a picture area.
    if (IsWindowVisible(Form) && ScreenToClient(Form, &Client) &&
        ChildWindowFromPointEx(Form, Client, CWP_SKIPINVISIBLE) == Form) {
        const std::vector<TPictureArea*> Areas = Form_->Owner.ControlsOf<TPictureArea>();
        for (std::size_t I = 0; I < Areas.size(); ++I) {
            const RECT R = ScreenBounds(*Areas[I]);
            if (Shown(*Areas[I]) && PtInRect(&R, POINT{X, Y})) {
                V_VT(Id) = VT_I4;
                V_I4(Id) = static_cast<LONG>(I + 1);
                return S_OK;
            }
        }
    }
    return System_ != nullptr ? System_->accHitTest(X, Y, Id) : E_FAIL;
}

HRESULT TFormAccessible::accDoDefaultAction(VARIANT Id)
{
    if (Form_ == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const Child C = Resolve(Id);
    if (C.What == Child::Is::Area)
        return DISP_E_MEMBERNOTFOUND;
    if (C.What == Child::Is::Self)
        return System_ != nullptr ? System_->accDoDefaultAction(Id) : E_FAIL;
    return E_INVALIDARG;
}

HRESULT TFormAccessible::put_accName(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT TFormAccessible::put_accValue(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT TFormAccessible::GetWindow(HWND* Window)
{
    if (Window == nullptr)
        return E_POINTER;
    *Window = Form_ != nullptr ? Form_->Handle : nullptr;
    return Form_ != nullptr ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT TFormAccessible::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}
