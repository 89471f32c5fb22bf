#pragma once
// The Win32 backend: the platform's windows over Win32 and GDI. Seen by the
// Win32 backend and by tests of it, never by the window code.

#include "Backend.h"
#include "Controls.h"
#include "Form.h"
#include "GdiCanvas.h"
#include "GdiRender.h"

#include "Win32Api.h"

#include <string>
#include <vector>

class TEditAccessible;
class TFormAccessible;

COLORREF GdiColor(TColor Color);
// Hands the system's colours in, as GetSysColor gives them now.
void HandInSystemColors();

// The application's main window, as the application object named it; null when none.
TForm* MainForm();

// The main window of the program, for dialogs and boxes to be owned by: none
// while it is still hidden, so that they stand on their own.
HWND DialogOwner();

// The window thread as a single-threaded COM apartment, entered on first need
// (the open dialog, a screen reader's first question) rather than at start,
// which it would slow for a window that may never need it.
void NeedCom();

// The application window (Win32ApplicationWindow.cpp): made when the window
// system is brought up; it carries the taskbar entry and owns the forms.
HWND CreateApplicationWindow();
HWND ApplicationWindow();
// Shows the application window, its taskbar entry with it, once.
void ShowApplicationWindow();
// The program's icon at the system's large or small icon size, loaded once
// for the application window's class and the forms'.
HICON ProgramIcon(bool Small);
// A picture of Window's client area, its boxes included, as large as it is
// or scaled down to fit MaxWidth x MaxHeight; a 32-bit DIB the caller
// deletes, null when there is nothing to draw.
HBITMAP WindowPicture(HWND Window, int MaxWidth, int MaxHeight);

// Hands a key message for the main window or one of its boxes to the form's
// key handler first; true when the handler swallowed it.
bool PreviewKey(MSG& Message);

class TWin32Form final : public backend::FormPeer {
public:
    TWin32Form(TForm& Owner, const char* ClassName);
    ~TWin32Form() override;
    TWin32Form(const TWin32Form&) = delete;
    TWin32Form& operator=(const TWin32Form&) = delete;

    TForm& Owner;
    HWND Handle = nullptr;
    // The window is drawn at Dpi dots per inch; the form's sizes are logical
    // pixels, 96 to the inch.
    UINT Dpi = 96;
    HFONT Font = nullptr; // the form's font, made for Dpi
    HBRUSH FaceBrush = nullptr;
    HWND LastFocus = nullptr; // the box to give the focus back to on activation
    SIZE LastClientSize{-1, -1}; // as the last resize left it
    TFormAccessible* Accessible = nullptr; // made when assistive technology first asks

    void ApplyCaption() override;
    void ApplyColor() override;
    void ApplyFont() override;
    void ApplyBorderIcons() override;
    void ApplyConstraints() override {} // asked for with WM_GETMINMAXINFO
    void ApplyDoubleBuffered() override {} // looked at on every paint
    void ApplyTabOrder(const std::vector<TEdit*>& Ordered) override;
    TSize ClientSize() const override;
    void SetClientSize(std::int32_t Width, std::int32_t Height) override;
    bool Visible() const override;
    void Invalidate() override;
    void CentreOnDesktop() override;
    void Show() override;
    void DescriptionChanged() override;

    int Scaled(int Logical) const;
    int Unscaled(int Device) const;
    // Bounds in the client area, in device pixels.
    RECT DeviceRect(const TRect& Bounds) const;
    // Lays the window out again for its new monitor, at the size the system suggests.
    void DpiChanged(UINT NewDpi, const RECT& Suggested);

    // Draws the labels on the face, after the paint handler.
    void PaintLabels(HDC Dc);
    // A memory DC with the form's font, for measuring text: a window's own DC
    // is fetched from the window system each time, and building a form
    // measures its labels at every setting.
    HDC MeasuringDc();
    // The key for the form's key handler, when it is for this window or one of its boxes.
    bool PreviewKey(MSG& Message);
    // The answer to WM_GETOBJECT: the client area with its picture areas, or
    // the system's default when it has none.
    LRESULT AccessibleObject(WPARAM W, LPARAM L);

    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L);

private:
    LRESULT HandleMessage(UINT Message, WPARAM W, LPARAM L);
    // The face, the gauge and the labels, composed off-screen when the form
    // is double-buffered and put on Dc.
    void PaintTo(HDC Dc);
    // Puts the held client size, frame and place on the window in one move.
    void Place();

    TGdiCanvas Canvas_;
    HDC MeasuringDc_ = nullptr;
    // The first paint of a window that shows nothing yet has nothing to flicker over.
    bool Painted_ = false;
    // Until the window is first shown, its client size and whether it is to
    // be centred are held here, and its frame changes without a move: every
    // move of a top-level window is a trip to the window system (under Wine
    // some 1.7 ms, a new window surface each time), and a window nobody sees
    // needs none.
    bool Placed_ = false;
    TSize HeldClient_{};
    bool HeldCentre_ = false;
};

// A label is drawn on the form's face; it has no window.
class TWin32Label final : public backend::LabelPeer {
public:
    explicit TWin32Label(TLabel& Label) : Owner(Label) {}
    TLabel& Owner;

    void ApplyBounds() override;
    void ApplyText() override;
    TSize TextSize() const override;
    // Draws the caption within Box (device pixels) on Dc, in the window's font.
    void Draw(HDC Dc, RECT Box) const;

private:
    UINT Format() const;
};

class TWin32Edit final : public backend::EditPeer {
public:
    explicit TWin32Edit(TEdit& Owner);
    ~TWin32Edit() override;
    TWin32Edit(const TWin32Edit&) = delete;
    TWin32Edit& operator=(const TWin32Edit&) = delete;

    TEdit& Owner;
    HWND Handle = nullptr;
    HBRUSH ColorBrush = nullptr;
    TEditAccessible* Accessible = nullptr; // made when assistive technology first asks

    void ApplyBounds() override;
    void ApplyFont() override;
    void ApplyColor() override;
    void ApplyReadOnly() override;
    void ApplyMaxLength() override;
    std::string Text() const override;
    void SetText(const std::string& Text) override;
    std::int32_t SelStart() const override;
    std::int32_t SelLength() const override;
    void SetSelection(std::int32_t Start, std::int32_t Length) override;
    bool Focused() const override;
    void SetFocus() override;

    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L);

private:
    WNDPROC SystemProc_ = nullptr;
    bool MouseEntering_ = false; // a press is giving the box the focus
};

// The picture area as assistive technology reaches it: a child element of the
// form's client object, no window of its own.
class TWin32PictureArea final : public backend::PictureAreaPeer {
public:
    explicit TWin32PictureArea(TPictureArea& Area) : Owner(Area) {}
    TPictureArea& Owner;

    void ApplyBounds() override;
    void NameChanged() override;
    void DescriptionChanged() override;
};

// The platform's windows as the system knows them, for tests and the benchmarks.
inline TWin32Form& Win32Form(TForm& Form) { return static_cast<TWin32Form&>(Form.Peer()); }
inline HWND Win32Handle(TForm& Form) { return Win32Form(Form).Handle; }
inline HWND Win32Handle(TEdit& Edit) { return static_cast<TWin32Edit&>(Edit.Peer()).Handle; }

// The system's file-open dialog and message boxes (Win32Dialogs.cpp).
TUserDialogs& Win32Dialogs();
