#pragma once
// The Win32 backend's windows behind the platform classes. Seen by the Win32
// backend and by tests of it, never by the window code.

#include "Controls.h"
#include "Form.h"
#include "GdiCanvas.h"

#include "Win32Api.h"

#include <string>
#include <vector>

class TFormAccessible;

std::wstring Wide(const std::string& Utf8);
std::string Narrow(const std::wstring& Text);
COLORREF GdiColor(TColor Color);
// The font a window draws its text in; the caller deletes it.
HFONT CreateGdiFont(const TFont& Face);

// The main window of the program, for dialogs and boxes to be owned by: none
// while it is still hidden, so that they stand on their own.
HWND DialogOwner();

// Hands a key message for the main window or one of its boxes to the form's
// key handler first, when it previews keys; true when the handler swallowed it.
bool PreviewKey(MSG& Message);

class TForm::Impl {
public:
    explicit Impl(TForm& Owner, const char* ClassName);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    TForm& Owner;
    HWND Handle = nullptr;
    HFONT Font = nullptr;
    HBRUSH FaceBrush = nullptr;
    TGdiCanvas Canvas;
    HWND LastFocus = nullptr; // the box to give the focus back to on activation
    SIZE ClientSize{-1, -1};  // as the last resize left it
    TFormAccessible* Accessible = nullptr; // made when assistive technology first asks

    void ApplyFont();
    void ApplyColor();
    void ApplyStyle();
    void ApplyTabOrder();
    // Draws the labels on the face, after the paint handler.
    void PaintLabels(HDC Dc);
    bool PreviewKey(MSG& Message);
    // The answer to WM_GETOBJECT: the client area with its picture areas, or
    // the system's default when it has none.
    LRESULT AccessibleObject(WPARAM W, LPARAM L);

    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L);

private:
    LRESULT Handle_(UINT Message, WPARAM W, LPARAM L);
    void Paint();
};

class TLabel::Impl {
public:
    explicit Impl(TLabel& Label) : Owner(Label) {}
    TLabel& Owner;
    // Draws the caption within the label's bounds on Dc, in the window's font.
    void Draw(HDC Dc) const;
    // The one-line size of the caption in the window's font.
    SIZE TextSize() const;

private:
    UINT Format() const;
};

class TEdit::Impl {
public:
    Impl(TEdit& Owner, TForm& Form);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    TEdit& Owner;
    HWND Handle = nullptr;
    WNDPROC SystemProc = nullptr;
    HBRUSH ColorBrush = nullptr;
    bool MouseEntering = false; // a press is giving the box the focus

    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L);
};

// The picture area as assistive technology reaches it: a child element of the
// form's client object, no window of its own.
class TPictureArea::Impl {
public:
    explicit Impl(TPictureArea& Area) : Owner(Area) {}
    TPictureArea& Owner;
};

// The form's picture areas in the order they were made: child elements 1, 2, ...
// of its client object, before its child windows.
std::vector<TPictureArea*> PictureAreas(TForm& Form);

// The system windows of the platform's windows, for tests and the benchmarks.
inline HWND Win32Handle(TForm& Form) { return Form.Backend().Handle; }
inline HWND Win32Handle(TEdit& Edit) { return Edit.Backend().Handle; }
