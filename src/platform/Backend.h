#pragma once
// Everything a window backend supplies, and every rule it must keep, in one
// place. Not for the window code: it sees only the platform's classes
// (TApplication, TForm, TLabel, TEdit, TPictureArea, the dialogs), which keep
// their own state and the order of steps, and call the hooks below for what
// only the window system can do.
//
// A backend lives in src/platform/<name>/ and supplies:
//  1. A window for each platform class: classes derived from FormPeer,
//     LabelPeer, EditPeer and PictureAreaPeer.
//  2. The rest of the window system: a class derived from Backend (start and
//     end, the message loop, the system's dialogs and message boxes, the
//     peers of item 1) and the function Instance(), returning its one Backend.
//  3. The window system's events, handed in through FormEvents and
//     SystemEvents with the data they carry.
//  4. Below this floor, in src/render/<name>/, the canvas the form paints with
//     and the picture kibu-info draws into (RenderBackend.h).
// The headless backend (src/platform/headless/) is the smallest complete one.
// A pure hook a backend leaves out stops its own Instance() or Create...Peer
// from compiling, with the compiler naming the hook; the hooks with a body
// here may be left out where the window system has nothing to do for them.
//
// A backend reads nothing back from the application object: what a hook
// needs, it is handed. Every hook runs on the program's one thread.

#include "Dialogs.h"
#include "Form.h"
#include "Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kibu {
class Canvas;
}

class TControl;
class TEdit;
class TLabel;
class TPictureArea;

namespace backend {

// The system window of a TForm. Each Apply hook is called after the form has
// stored the new value; the peer reads it from its form. The form is whole
// (its values set as the constructor leaves them) but has no controls yet when
// its peer is made.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    virtual void ApplyCaption() = 0;
    virtual void ApplyColor() = 0;
    // Also the font's colour. The controls are told apart, after this.
    virtual void ApplyFont() = 0;
    // Where the window system draws the frame's buttons itself (a browser),
    // there is nothing to apply.
    virtual void ApplyBorderIcons() {}
    // The form's MinClientSize() and MaxClientSize(); where nothing can resize
    // the window but the program, there is nothing to apply.
    virtual void ApplyConstraints() {}
    // Composed off-screen and shown in one step, or drawn straight on the
    // screen. A window system that always composes off-screen has nothing to apply.
    virtual void ApplyDoubleBuffered() {}
    // The system's tab stops in this order (the edit boxes, by TabOrder):
    // Tab goes round them and Shift+Tab back. A browser's page cannot keep
    // Tab in the window: after the last box (before the first) it hands the
    // keyboard on to the browser, as a page must not trap it.
    virtual void ApplyTabOrder(const std::vector<TEdit*>& Ordered) = 0;

    // REQUIRES: ClientSize() returns what SetClientSize asked at once, also
    // while the window is hidden and before any event of the window system:
    // the controls' anchors measure from it as they are placed. Once shown, a
    // window the window system alone sizes (a browser's page, which fills the
    // browser's window) keeps its size, and says so through ClientSize().
    virtual TSize ClientSize() const = 0;
    // A new size is told through FormEvents::Resized.
    virtual void SetClientSize(std::int32_t Width, std::int32_t Height) = 0;
    virtual bool Visible() const = 0;
    // Marks the whole client area for repainting: a FormEvents::Paint follows
    // from the loop, not from this call.
    virtual void Invalidate() = 0;
    // Places the window, frame included, in the middle of the desktop's work
    // area, before Show. Where the window system places windows itself (a
    // browser's page), there is nothing to do.
    virtual void CentreOnDesktop() {}
    // Makes the window visible and active; the first paint follows.
    virtual void Show() = 0;
    // The window's description for assistive technology,
    // AccessibleDescription(Owner), is new: a picture area's name or
    // description changed. REQUIRES: where assistive technology reads the
    // window's description, it gives AccessibleDescription(Owner) and tells
    // listeners here, so that the state is read as the window appears and
    // again when it changes; where the page exposes the pictures' descriptions
    // to assistive technology already, there is nothing to do.
    virtual void DescriptionChanged() {}
};

// A label. REQUIRES: its text shows over what FormPaint drew, in the form's
// font and the font's colour, with no background of its own: a backend that
// draws labels on the face draws them after FormEvents::Paint; one that makes
// them windows of their own keeps them transparent and above the face. A
// press on a label is a press on the face.
class LabelPeer {
public:
    virtual ~LabelPeer() = default;
    virtual void ApplyBounds() = 0;
    // Caption, alignment, word wrap, focus control, or the window's font changed.
    virtual void ApplyText() = 0;
    // The caption's size on one line in the window's font. REQUIRES: known at
    // once, before the window is shown: auto-sized labels take it as they are made.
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

// A picture area as assistive technology reaches it: a name, a description
// and bounds, no pixels of its own (the form paints it) and no focus.
class PictureAreaPeer {
public:
    virtual ~PictureAreaPeer() = default;
    virtual void ApplyBounds() = 0;
    // Tell assistive technology that the name or the description is new.
    // Where nothing listens (no assistive technology), there is nothing to do.
    virtual void NameChanged() {}
    virtual void DescriptionChanged() {}
};

class Backend {
public:
    virtual ~Backend() = default;
    // Brings the window system up, with no command line of the process.
    // REQUIRES: hands the system's colours in (SystemEvents::ColorsChanged)
    // before it returns.
    virtual void Initialize() {}
    // Lets go of the window system; every form is gone by then.
    virtual void Finalize() {}
    // The text of the program's taskbar entry. Called once the system is up
    // and before any form exists: a backend that shows the title on a window
    // made later keeps it until then.
    virtual void ApplyApplicationTitle(const std::string& Title) { (void)Title; }
    // The application's main window: the form just made, or null as it is
    // about to be destroyed. The loop's keyboard interface, the dialogs' owner and the
    // taskbar entry belong to it.
    virtual void ApplyMainForm(TForm* Form) { (void)Form; }
    // Takes and dispatches messages until it takes one while Terminated is
    // true; a request made before the loop runs ends it at its first turn.
    virtual void RunLoop(const bool& Terminated) = 0;
    // Makes the loop, running or about to run, take one more message.
    virtual void WakeLoop() = 0;
    // The system's file-open dialog and message boxes, modal: each returns
    // when the user has answered it.
    virtual TUserDialogs& SystemDialogs() = 0;

    // The peers, made while the platform object is built. REQUIRES: nothing
    // of the control but its owner: the control is in Owner().Controls()
    // already, the owner has its peer, the control itself has none yet and
    // its values are the defaults.
    virtual std::unique_ptr<FormPeer> CreateFormPeer(TForm& Form, const char* ClassName) = 0;
    virtual std::unique_ptr<LabelPeer> CreateLabelPeer(TLabel& Label) = 0;
    virtual std::unique_ptr<EditPeer> CreateEditPeer(TEdit& Edit) = 0;
    virtual std::unique_ptr<PictureAreaPeer> CreatePictureAreaPeer(TPictureArea& Area) = 0;
};

// The backend this program is built with.
Backend& Instance();

// What the window system tells a form, handed on by the backend with its
// data. Each runs the form's handler through the application object, so an
// error in it is reported and the program goes on; none runs a handler before
// the form has been created.
struct FormEvents {
    // The client area has a new size, which ClientSize() already gives: the
    // controls follow their anchors, then FormResize.
    static void Resized(TForm& Form);
    // FormPaint, drawing on Canvas for the length of the call. REQUIRES: the
    // whole client area on Canvas is filled with the plain colour of the
    // form's Color() before; the labels are drawn after (LabelPeer).
    static void Paint(TForm& Form, kibu::Canvas& Canvas);
    // The system's own answer for a point of the window (screen coordinates),
    // as WMNCHitTest leaves it.
    static std::int32_t HitTest(TForm& Form, TPoint Screen, std::int32_t Default);
    // A key pressed in the window or one of its boxes, as a Windows virtual-key
    // code, before the box sees it: the key to go on with, as FormKeyDown
    // leaves it; 0: swallowed. A browser hands keys on after the box has taken
    // them and cannot swallow one; its forms ignore the answer.
    static std::uint16_t KeyDown(TForm& Form, std::uint16_t Key, TShiftState Shift);
    // The user asked to close the window, or the program from its taskbar
    // entry: the program ends, through the loop.
    static void CloseRequested(TForm& Form);
};

// The plain colours of the system colours the program names.
struct SystemColors {
    kibu::ColorValue Window = 0xFFFFFF;     // clWindow: an edit box's face
    kibu::ColorValue WindowText = 0;        // clWindowText: text on a window
    kibu::ColorValue BtnFace = 0xF0F0F0;    // clBtnFace: a dialog's or a form's face
    bool operator==(const SystemColors&) const = default;
};

// What the window system tells the program as a whole.
struct SystemEvents {
    // The system's colours, at start and whenever they change (a dark or
    // high-contrast scheme chosen): forms and boxes take them, and repaint.
    static void ColorsChanged(const SystemColors& Colors);
};

} // namespace backend
