// The Win32 backend as a whole: the message loop, the system's colours and
// dialogs, and the windows of the platform's classes.

#include "Application.h"
#include "Win32Backend.h"

#include <commctrl.h>
#include <objbase.h>

namespace {

HWND TheApplicationWindow = nullptr;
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

    void ApplyApplicationTitle() override
    {
        // The taskbar entry's text; the title captions the error box too.
        SetWindowTextW(TheApplicationWindow, Wide(Application.Title()).c_str());
    }

    void RunLoop() override
    {
        MSG Message;
        while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
            if (!PreviewKey(Message)) {
                // The dialog manager's keyboard handling: Tab and Shift+Tab between the boxes.
                const HWND Main = Application.MainForm() != nullptr ? Win32Handle(*Application.MainForm()) : nullptr;
                if (Main == nullptr || !IsDialogMessageW(Main, &Message)) {
                    TranslateMessage(&Message);
                    DispatchMessageW(&Message);
                }
            }
            if (Application.Terminated())
                break;
        }
    }

    void WakeLoop() override { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); }

    kibu::ColorValue SystemColor(TColor Color) override { return GetSysColor(static_cast<int>(Color & 0xFF)); }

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

COLORREF GdiColor(TColor Color)
{
    return ColorToRGB(Color) & 0xFFFFFF;
}

HWND DialogOwner()
{
    TForm* Main = Application.MainForm();
    const HWND Window = Main != nullptr ? Win32Handle(*Main) : nullptr;
    return Window != nullptr && IsWindowVisible(Window) ? Window : nullptr;
}
