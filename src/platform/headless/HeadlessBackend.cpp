// The headless backend as a whole: the loop over the messages due, the
// system's colours and dialogs, and the peers of the platform's classes.

#include "HeadlessBackend.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace {

// The live forms: each constructor adds its form and each destructor removes it, so no message
// goes to a destroyed one. The set is ordered by address, not by creation.
std::set<THeadlessForm*> Forms;
int Wakes = 0;

// No user to answer: the open dialog is cancelled, a message box is written out.
class THeadlessDialogs final : public TUserDialogs {
public:
    bool ExecuteOpenDialog(TOpenDialog&) override { return false; }
    void ShowErrorBox(const std::string& Caption, const std::string& Text) override
    {
        std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Text.c_str());
    }
};

class THeadlessBackend final : public backend::Backend {
public:
    void Initialize() override
    {
        // The standard scheme's colours.
        backend::SystemEvents::ColorsChanged({kibu::RGBValue(255, 255, 255), kibu::RGBValue(0, 0, 0),
                                              kibu::RGBValue(240, 240, 240)});
    }

    // A message is taken before Terminated is looked at, so a loop entered with the flag already
    // set still handles one if it is due.
    void RunLoop(const bool& Terminated) override
    {
        // Nothing arrives from outside: with no message due, nothing ever will.
        while (HeadlessTakeMessage())
            if (Terminated)
                return;
    }

    void WakeLoop() override { ++Wakes; }

    TUserDialogs& SystemDialogs() override { return Dialogs_; }

    std::unique_ptr<backend::FormPeer> CreateFormPeer(TForm& Form, const char*) override
    {
        return std::make_unique<THeadlessForm>(Form);
    }
    std::unique_ptr<backend::LabelPeer> CreateLabelPeer(TLabel& Label) override
    {
        return std::make_unique<THeadlessLabel>(Label);
    }
    std::unique_ptr<backend::EditPeer> CreateEditPeer(TEdit& Edit) override
    {
        return std::make_unique<THeadlessEdit>(Edit);
    }
    std::unique_ptr<backend::PictureAreaPeer> CreatePictureAreaPeer(TPictureArea& Area) override
    {
        return std::make_unique<THeadlessPictureArea>(Area);
    }

private:
    THeadlessDialogs Dialogs_;
};

} // namespace

backend::Backend& backend::Instance()
{
    static THeadlessBackend Headless;
    return Headless;
}

// Handles one message at most, wakes before paints: with two wakes and one form due, the first two
// calls take the wakes and the third paints.
bool HeadlessTakeMessage()
{
    if (Wakes > 0) {
        --Wakes;
        return true;
    }
    // Returning straight after a paint also means the iterator is not used again once a handler
    // has run, which may have made or destroyed forms.
    for (THeadlessForm* Form : Forms)
        if (Form->PaintIfDue())
            return true;
    return false;
}

void HeadlessProcessMessages()
{
    while (HeadlessTakeMessage()) {
    }
}

// --- The form ----------------------------------------------------------------

THeadlessForm::THeadlessForm(TForm& Form) : Owner(Form)
{
    Forms.insert(this);
}

THeadlessForm::~THeadlessForm()
{
    Forms.erase(this);
}

// The new size is stored before Resized runs, so handlers read it through ClientSize. An unchanged
// size raises no event, which ends the recursion when a handler sets the same size again.
void THeadlessForm::SetClientSize(std::int32_t Width, std::int32_t Height)
{
    if (Size_ == TSize{Width, Height})
        return;
    Size_ = {Width, Height};
    Invalidate();
    backend::FormEvents::Resized(Owner);
}

// The maximum is applied last and wins over a larger minimum; 0 means no maximum. With limits of
// 200 and 500, a width of 100 becomes 200 and 900 becomes 500.
void THeadlessForm::Resize(std::int32_t Width, std::int32_t Height)
{
    const TSize Least = Owner.MinClientSize(), Most = Owner.MaxClientSize();
    Width = std::max(Width, Least.Width);
    Height = std::max(Height, Least.Height);
    SetClientSize(Most.Width > 0 ? std::min(Width, Most.Width) : Width,
                  Most.Height > 0 ? std::min(Height, Most.Height) : Height);
}

void THeadlessForm::CentreOnDesktop()
{
    // Centres the outer frame, then steps in to the client area: a 352 by 326 client has a 360 by
    // 360 frame, so its origin is (664 / 2 + 4, 408 / 2 + 30) = (336, 234).
    const TSize Outer{Size_.Width + DesignFrame.Width, Size_.Height + DesignFrame.Height};
    Origin_ = {(HeadlessDesktop.Width - Outer.Width) / 2 + HeadlessFrameOrigin.X,
               (HeadlessDesktop.Height - Outer.Height) / 2 + HeadlessFrameOrigin.Y};
}

void THeadlessForm::Show()
{
    Visible_ = true;
    Invalidate();
    // The active window's focus goes to its first box, entered whole.
    if (!TabOrder_.empty())
        Enter(TabOrder_.front(), true);
}

void THeadlessForm::Enter(TEdit* Box, bool ByKeyboard)
{
    Focus_ = Box;
    if (ByKeyboard && Box->AutoSelect())
        Box->Peer().SetSelection(0, static_cast<std::int32_t>(Box->Text().size()));
}

// Adding Count - 1 steps back without going negative: of three boxes, back from index 0 is (0 + 2)
// % 3 = 2. When the focus is on no box in the order, Here is picked so that the same step lands on
// the first box going forwards and the last going backwards.
void THeadlessForm::Tab(bool Backwards)
{
    if (TabOrder_.empty())
        return;
    const auto At = std::find(TabOrder_.begin(), TabOrder_.end(), Focus_);
    const std::ptrdiff_t Count = static_cast<std::ptrdiff_t>(TabOrder_.size());
    const std::ptrdiff_t Here = At != TabOrder_.end() ? At - TabOrder_.begin() : (Backwards ? 0 : Count - 1);
    Enter(TabOrder_[static_cast<std::size_t>((Here + (Backwards ? Count - 1 : 1)) % Count)], true);
}

bool THeadlessForm::PaintIfDue()
{
    // A hidden form stays dirty, so its paint is still due once it is shown.
    if (!Dirty_ || !Visible_)
        return false;
    // Cleared before the handlers run, so an Invalidate from inside the paint is kept and leads to
    // another one.
    Dirty_ = false;
    // The face in the form's colour, then the form's paint, then the labels over it.
    Face_ = THeadlessImage(Size_.Width, Size_.Height);
    Canvas_.Begin(Face_, Owner.Font(), ColorToRGB(Owner.Font().Color));
    Canvas_.SetBrushStyle(kibu::BrushStyle::Solid);
    Canvas_.SetBrushColor(ColorToRGB(Owner.Color()));
    Canvas_.FillRect({0, 0, Size_.Width, Size_.Height});
    backend::FormEvents::Paint(Owner, Canvas_);
    for (TLabel* Label : Owner.ControlsOf<TLabel>()) {
        const TRect& B = HeadlessLabel(*Label).Bounds;
        // The caption is cut to the whole cells that fit its bounds. Without the max, a negative
        // width could turn into a huge count and let the full caption through.
        THeadlessCanvas::DrawText(Face_, Owner.Font(), ColorToRGB(Owner.Font().Color), {B.Left, B.Top},
                                  Label->Caption().substr(0, static_cast<std::size_t>(
                                                                 std::max(B.Width(), 0) / THeadlessCanvas::CellWidth)));
    }
    return true;
}

THeadlessImage THeadlessForm::Picture() const
{
    // The boxes go onto a copy, so the stored face stays free of them. Their text is current,
    // while the rest is as of the last paint.
    THeadlessImage Shown = Face_;
    THeadlessCanvas Boxes;
    Boxes.Begin(Shown, Owner.Font(), ColorToRGB(Owner.Font().Color));
    for (TEdit* Box : Owner.ControlsOf<TEdit>()) {
        const TRect& B = HeadlessEdit(*Box).Bounds;
        Boxes.SetBrushColor(ColorToRGB(Box->Color()));
        Boxes.FillRect(B);
        Boxes.TextOut({B.Left + 2, B.Top + 2}, Box->Text());
    }
    return Shown;
}

// --- The controls --------------------------------------------------------------

TSize THeadlessLabel::TextSize() const
{
    return THeadlessCanvas::TextExtent(Owner.Owner().Font(), Owner.Caption());
}

void THeadlessEdit::SetText(const std::string& Text)
{
    Text_ = Text;
    SelStart_ = SelLength_ = 0;
}

void THeadlessEdit::SetSelection(std::int32_t Start, std::int32_t Length)
{
    const auto Size = static_cast<std::int32_t>(Text_.size());
    // Start is clamped first because the room for Length depends on it: in a text of 5, a request
    // for (3, 10) becomes (3, 2).
    SelStart_ = std::clamp(Start, 0, Size);
    SelLength_ = std::clamp(Length, 0, Size - SelStart_);
}

bool THeadlessEdit::Focused() const
{
    return HeadlessForm(Owner.Owner()).Focus() == &Owner;
}

void THeadlessEdit::SetFocus()
{
    HeadlessForm(Owner.Owner()).Enter(&Owner, false);
}

void THeadlessEdit::Type(const std::string& Text)
{
    for (const char Key : Text) {
        // A letter's or a digit's virtual-key code is its capital's.
        const auto Code = static_cast<std::uint16_t>(std::isalnum(static_cast<unsigned char>(Key))
                                                         ? std::toupper(static_cast<unsigned char>(Key))
                                                         : 0);
        // Characters other than letters and digits have code 0 and go in without a KeyDown; a
        // handler that clears the key stops the character here.
        if (Code != 0 && backend::FormEvents::KeyDown(Owner.Owner(), Code, 0) == 0)
            continue;
        // Measured after KeyDown, since a handler may have changed the text or the selection.
        const auto Length = static_cast<std::int32_t>(Text_.size());
        // Selected characters don't count towards the limit, as the key replaces them: a full box
        // of 5 with 2 selected takes one more and ends with 4.
        if (Owner.ReadOnly() || (Owner.MaxLength() > 0 && Length - SelLength_ >= Owner.MaxLength()))
            continue;
        Text_.replace(static_cast<std::size_t>(SelStart_), static_cast<std::size_t>(SelLength_), 1, Key);
        ++SelStart_;
        SelLength_ = 0;
    }
}

std::string THeadlessEdit::AccessibleName() const
{
    // The leading colons reach the free function; without them the name would mean this method,
    // which takes no argument.
    return ::AccessibleName(Owner);
}
