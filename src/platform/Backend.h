#pragma once
// Everything a window backend supplies, in one place. Not for the window code:
// it sees only the platform's classes (TApplication, TForm, TLabel, TEdit,
// TPictureArea, the dialogs), which keep their own state and the order of
// steps, and call the hooks below for what only the window system can do.
//
// A backend lives in src/platform/<name>/ and supplies:
//  1. A window for each platform class: classes derived from FormPeer,
//     LabelPeer, EditPeer and PictureAreaPeer.
//  2. The rest of the window system: a class derived from Backend (start and
//     end, the message loop, the application title, the system's colours,
//     dialogs and message boxes, and the peers of item 1).
//  3. backend::Instance(), returning its one Backend.
//  4. The window system's events, handed to the form through FormEvents.
//  5. Below this floor, in src/render/<name>/, the canvas the form paints with
//     and the picture kibu-info draws into (RenderBackend.h).
// A hook a backend leaves out stops its own Instance() or Create...Peer from
// compiling, with the compiler naming the hook; a missing Instance() is named
// by the linker.

#include "Dialogs.h"
#include "Font.h"
#include "Form.h"
#include "Gauge.h"
#include "Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TControl;
class TEdit;
class TLabel;
class TPictureArea;

namespace backend {

// The system window of a TForm. Each Apply hook is called after the form
// has stored the new value; the peer reads it from its form.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    virtual void ApplyCaption() = 0;
    virtual void ApplyColor() = 0;
    // Also the font's colour. The controls are told apart, after this.
    virtual void ApplyFont() = 0;
    virtual void ApplyBorderIcons() = 0;
    virtual void ApplyConstraints() = 0;
    virtual void ApplyDoubleBuffered() = 0;
    // The system's tab stops in this order (the edit boxes, by TabOrder).
    virtual void ApplyTabOrder(const std::vector<TEdit*>& Ordered) = 0;

    virtual TSize ClientSize() const = 0;
    virtual void SetClientSize(std::int32_t Width, std::int32_t Height) = 0;
    virtual bool Visible() const = 0;
    // Marks the whole client area for repainting.
    virtual void Invalidate() = 0;
    // The surface FormEvents::Paint draws on; lent to the form during a paint.
    virtual kibu::Canvas& Canvas() = 0;
    // Places the window, frame included, in the middle of the desktop's work area.
    virtual void CentreOnDesktop() = 0;
    // Makes the window visible and active.
    virtual void Show() = 0;
};

// A label: drawn on the form's face, or a window of its own.
class LabelPeer {
public:
    virtual ~LabelPeer() = default;
    virtual void ApplyBounds() = 0;
    // Caption, alignment, word wrap, focus control, or the window's font changed.
    virtual void ApplyText() = 0;
    // The caption's size on one line in the window's font.
    virtual TSize TextSize() const = 0;
};

// A one-line edit box, a window of its own. The text and the selection are
// the system's: the user changes them.
class EditPeer {
public:
    virtual ~EditPeer() = default;
    virtual void ApplyBounds() = 0;
    virtual void ApplyFont() = 0;
    virtual void ApplyColor() = 0;
    virtual void ApplyReadOnly() = 0;
    // Limits typing only; text the program sets is shown whole.
    virtual void ApplyMaxLength() = 0;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& Text) = 0;
    virtual std::int32_t SelStart() const = 0;
    virtual std::int32_t SelLength() const = 0;
    // Selects Length characters from Start (none: the caret at Start), scrolled into view.
    virtual void SetSelection(std::int32_t Start, std::int32_t Length) = 0;
    virtual bool Focused() const = 0;
    virtual void SetFocus() = 0;
};

// A picture area as assistive technology reaches it.
class PictureAreaPeer {
public:
    virtual ~PictureAreaPeer() = default;
    virtual void ApplyBounds() = 0;
    // Tell assistive technology that the name or the description is new.
    virtual void NameChanged() = 0;
    virtual void DescriptionChanged() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Brings the window system up, with no command line of the process.
    virtual void Initialize() = 0;
    virtual void Finalize() = 0;
    // The text of the program's taskbar entry (Application.Title()).
    virtual void ApplyApplicationTitle() = 0;
    // Takes and dispatches messages until a message is taken while
    // Application.Terminated().
    virtual void RunLoop() = 0;
    // Makes the loop, running or about to run, take one more message.
    virtual void WakeLoop() = 0;
    // The plain colour of a system colour (clBtnFace, clWindowText, ...).
    virtual kibu::ColorValue SystemColor(TColor Color) = 0;
    // The system's file-open dialog and message boxes.
    virtual TUserDialogs& SystemDialogs() = 0;

    // The peers, made while the platform object is built: the control's owner
    // exists and has its peer; the control itself does not have its own yet.
    virtual std::unique_ptr<FormPeer> CreateFormPeer(TForm& Form, const char* ClassName) = 0;
    virtual std::unique_ptr<LabelPeer> CreateLabelPeer(TLabel& Label) = 0;
    virtual std::unique_ptr<EditPeer> CreateEditPeer(TEdit& Edit) = 0;
    virtual std::unique_ptr<PictureAreaPeer> CreatePictureAreaPeer(TPictureArea& Area) = 0;
};

// The backend this program is built with.
Backend& Instance();

// What the window system tells a form, handed on by the backend. Each runs
// the form's handler through the application object, so an error in it is
// reported and the program goes on; none runs a handler before the form has
// been created.
struct FormEvents {
    // The client area has a new size: the controls follow their anchors, then FormResize.
    static void Resized(TForm& Form);
    // The peer's canvas is ready to draw on: FormPaint.
    static void Paint(TForm& Form);
    // The system's own answer for a point of the window (screen coordinates),
    // as WMNCHitTest leaves it.
    static std::int32_t HitTest(TForm& Form, TPoint Screen, std::int32_t Default);
    // A key pressed in the window or one of its boxes, as a Windows virtual-key
    // code: the key to go on with, as FormKeyDown leaves it; 0: swallowed.
    static std::uint16_t KeyDown(TForm& Form, std::uint16_t Key, TShiftState Shift);
    // The user asked to close the window: the program ends, through the loop.
    static void CloseRequested(TForm& Form);
};

} // namespace backend
