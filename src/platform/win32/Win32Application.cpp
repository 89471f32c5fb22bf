// The Win32 backend as a whole: the message loop, the system's colours and
// dialogs, and the windows of the platform's classes.

#include "Win32Backend.h"

#include <commctrl.h>
#include <objbase.h>

namespace {

HWND TheApplicationWindow = nullptr;
TForm* TheMainForm = nullptr;
bool ComEntered = false;
HRESULT ComStarted = E_FAIL;

class TWin32Backend final : public backend::Backend {
public:
    void Initialize() override
    {
        // Version 6 of the common controls, as the manifest asks: visual styles.
        INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&Controls);
        if (TheApplicationWindow == nullptr)
            TheApplicationWindow = CreateApplicationWindow();
        HandInSystemColors();
    }

    void Finalize() override
    {
        if (TheApplicationWindow != nullptr)
            DestroyWindow(TheApplicationWindow);
        TheApplicationWindow = nullptr;
        if (ComEntered && SUCCEEDED(ComStarted))
            CoUninitialize();
        ComEntered = false;
    }

    void ApplyApplicationTitle(const std::string& Title) override
    {
        // The taskbar entry's text.
        SetWindowTextW(TheApplicationWindow, Wide(Title).c_str());
    }

    void ApplyMainForm(TForm* Form) override { TheMainForm = Form; }

    void RunLoop(const bool& Terminated) override
    {
        MSG Message;
        while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
            if (!PreviewKey(Message)) {
                // The dialog manager's keyboard handling: Tab and Shift+Tab between the boxes.
                const HWND Main = TheMainForm != nullptr ? Win32Handle(*TheMainForm) : nullptr;
                if (Main == nullptr || !IsDialogMessageW(Main, &Message)) {
                    TranslateMessage(&Message);
                    DispatchMessageW(&Message);
                }
            }
            if (Terminated)
                break;
        }
    }

    void WakeLoop() override { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); }

    TUserDialogs& SystemDialogs() override { return Win32Dialogs(); }

    std::unique_ptr<backend::FormPeer> CreateFormPeer(TForm& Form, const char* ClassName) override
    {
        return std::make_unique<TWin32Form>(Form, ClassName);
    }

    std::unique_ptr<backend::LabelPeer> CreateLabelPeer(TLabel& Label) override
    {
        return std::make_unique<TWin32Label>(Label);
    }

    std::unique_ptr<backend::EditPeer> CreateEditPeer(TEdit& Edit) override
    {
        return std::make_unique<TWin32Edit>(Edit);
    }

    std::unique_ptr<backend::PictureAreaPeer> CreatePictureAreaPeer(TPictureArea& Area) override
    {
        return std::make_unique<TWin32PictureArea>(Area);
    }
};

} // namespace

backend::Backend& backend::Instance()
{
    static TWin32Backend Win32;
    return Win32;
}

void NeedCom()
{
    // Screen readers reach the accessible objects through COM, and the open
    // dialog expects an apartment.
    if (!ComEntered)
        ComStarted = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ComEntered = true;
}

HICON ProgramIcon(bool Small)
{
    // Shared: the system keeps one copy, and it is never destroyed.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                         GetSystemMetrics(Small ? SM_CXSMICON : SM_CXICON),
                                         GetSystemMetrics(Small ? SM_CYSMICON : SM_CYICON), LR_SHARED));
}

HWND ApplicationWindow()
{
    return TheApplicationWindow;
}

TForm* MainForm()
{
    return TheMainForm;
}

void HandInSystemColors()
{
    const auto Plain = [](TColor Color) { return GetSysColor(SystemColorIndex(Color)); };
    backend::SystemEvents::ColorsChanged({Plain(clWindow), Plain(clWindowText), Plain(clBtnFace)});
}

COLORREF GdiColor(TColor Color)
{
    return ColorToRGB(Color) & 0xFFFFFF;
}

HWND DialogOwner()
{
    TForm* Main = MainForm();
    const HWND Window = Main != nullptr ? Win32Handle(*Main) : nullptr;
    return Window != nullptr && IsWindowVisible(Window) ? Window : nullptr;
}
