#pragma once
// A top-level window that hands its events to named handlers. Each handler is
// called through the application object, so an error in one is reported and
// the program runs on. One backend carries it out; nothing here names it.

#include "Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TControl;
class TEdit;

namespace backend {
class FormPeer;
struct FormEvents;
struct SystemEvents;
} // namespace backend

namespace kibu {
class Canvas;
}

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;

enum TPosition { poDesigned, poDesktopCenter };

// Outer sizes in pixels; 0: no limit.
struct TSizeConstraints {
    std::int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    bool operator==(const TSizeConstraints&) const = default;
};

// The outer frame of the system the window was laid out on: the design's 360
// by 360 around a 352 by 326 client area. Outer sizes are given for it; on a
// system with another frame the window keeps the same client sizes.
inline constexpr TSize DesignFrame{8, 34};

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

// Hit-test codes: what part of the window lies under the mouse. The same
// values as the system's, which are macros where its headers are in scope.
#ifndef HTCLIENT
inline constexpr std::int32_t HTCLIENT = 1;
inline constexpr std::int32_t HTCAPTION = 2;
#endif

struct TWMNCHitTest {
    TPoint Pos;            // screen coordinates
    std::int32_t Result;   // a hit-test code
};

class TForm {
public:
    // ClassName names the window's class for the window system.
    explicit TForm(const char* ClassName = "TForm");
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    const std::string& Caption() const { return Caption_; }
    void SetCaption(const std::string& Text);

    std::int32_t ClientWidth() const;
    std::int32_t ClientHeight() const;
    void SetClientSize(std::int32_t Width, std::int32_t Height);

    TColor Color() const { return Color_; }
    void SetColor(TColor Color);
    const TFont& Font() const { return Font_; }
    // Every control takes the window's font.
    void SetFont(const TFont& Font);

    TBorderIcons BorderIcons() const { return BorderIcons_; }
    void SetBorderIcons(TBorderIcons Icons);
    const TSizeConstraints& Constraints() const { return Constraints_; }
    void SetConstraints(const TSizeConstraints& Limits);
    // The client sizes the constraints allow; 0: no limit.
    TSize MinClientSize() const;
    TSize MaxClientSize() const;
    TPosition Position() const { return Position_; }
    void SetPosition(TPosition Where) { Position_ = Where; }
    bool KeyPreview() const { return KeyPreview_; }
    void SetKeyPreview(bool On) { KeyPreview_ = On; }
    bool DoubleBuffered() const { return DoubleBuffered_; }
    void SetDoubleBuffered(bool On);

    bool Visible() const;
    // Marks the whole client area for repainting.
    void Invalidate();
    // The surface FormPaint draws on, lent by the window system for the length
    // of a paint; asked for at any other time, it throws.
    kibu::Canvas& Canvas();

    // Runs the creation handler; called once the form and its controls exist.
    // No handler runs before.
    void Create();
    // Runs the show handler while the window is still hidden, then places it
    // as Position says and shows it.
    void Show();

    const std::vector<std::unique_ptr<TControl>>& Controls() const { return Controls_; }
    // The controls of one kind, in the order they were made.
    template <class Kind>
    std::vector<Kind*> ControlsOf() const
    {
        std::vector<Kind*> Found;
        for (const auto& Control : Controls_)
            if (auto* Match = dynamic_cast<Kind*>(Control.get()))
                Found.push_back(Match);
        return Found;
    }

    // The backend's window.
    backend::FormPeer& Peer() { return *Peer_; }

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormResize() {}
    virtual void FormPaint() {}
    // Key is a virtual-key code; clearing it to 0 swallows the key.
    virtual void FormKeyDown(std::uint16_t& Key, TShiftState Shift)
    {
        (void)Key;
        (void)Shift;
    }
    // Message.Result comes in as the system's default answer. Where it says
    // HTCAPTION the window handles like its caption: a drag moves it, a double
    // click maximises or restores it, a right-click opens the window menu
    // where the window system offers one.
    virtual void WMNCHitTest(TWMNCHitTest& Message) { (void)Message; }

private:
    friend class TControl;
    friend class TEdit;
    friend struct backend::FormEvents;
    friend struct backend::SystemEvents;
    // Every form takes the system's new colours, and repaints.
    static void SystemColorsChanged();
    void Adopt(TControl* Control);
    // Controls follow their anchors to the new client size.
    void LayOutControls();
    // Hands the edit boxes to the backend in tab order.
    void ApplyTabOrder();

    std::vector<std::unique_ptr<TControl>> Controls_;
    std::string Caption_;
    TColor Color_ = clBtnFace;
    TFont Font_;
    TBorderIcons BorderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TSizeConstraints Constraints_;
    TPosition Position_ = poDesigned;
    bool KeyPreview_ = false;
    bool DoubleBuffered_ = false;
    bool Created_ = false;
    kibu::Canvas* PaintCanvas_ = nullptr;
    // Last: made once the values above are set.
    std::unique_ptr<backend::FormPeer> Peer_;
};
