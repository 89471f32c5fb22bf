// The window suite's driver over the headless backend: the user and the
// window system are this driver, the screen is the backend's picture.

#include "Application.h"
#include "HeadlessBackend.h"
#include "WindowDriver.h"

#include <map>

namespace kibu::test {

namespace {

// Turns the running totals kept by a headless picture area into the changes since the last Take
// for that area. What was seen last is held per listener, so two listeners made by
// ListenToAccessibleEvents count independently of each other.
class HeadlessAccessibleEvents final : public AccessibleEvents {
public:
    Counts Take(TPictureArea& Area) override
    {
        const THeadlessPictureArea& Peer = HeadlessPictureArea(Area);
        // The reference points into the map, so the assignment further down updates what is
        // remembered. With 5 name changes on the area and 3 remembered, the call returns 2 and
        // stores 5; asking again at once returns 0.
        Counts& Seen = Seen_[&Area];
        const Counts Result{Peer.NameChanges - Seen.Name, Peer.DescriptionChanges - Seen.Description};
        Seen = {Peer.NameChanges, Peer.DescriptionChanges};
        return Result;
    }

private:
    std::map<TPictureArea*, Counts> Seen_;
};

class HeadlessDriver final : public WindowDriver {
public:
    void ShowAndActivate(TForm&) override
    {
        // The form handed in is not used: the application shows its own main form, so a test's
        // form must be that one.
        Application.ShowMainForm();
        HeadlessProcessMessages();
    }

    void Resize(TForm& Form, int Width, int Height) override
    {
        HeadlessForm(Form).Resize(Width, Height);
        HeadlessProcessMessages();
    }

    TSize MinimumClientSize(TForm& Form) override { return Form.MinClientSize(); }

    void SelectAll(TEdit& Box) override { Box.Peer().SetSelection(0, static_cast<std::int32_t>(Box.Text().size())); }

    void Type(TEdit& Box, const std::string& Text) override { HeadlessEdit(Box).Type(Text); }

    void Click(TEdit& Box, TPoint At) override
    {
        // The caret goes before the character the press is nearest.
        const auto Cell = THeadlessCanvas::TextExtent(Box.Owner().Font(), "x").Width;
        HeadlessForm(Box.Owner()).Enter(&Box, false);
        // Adding half a cell before the division rounds to the nearer gap between characters. With
        // a cell 7 wide, X = 12 gives (12 - 2 + 3) / 7 = 1 and X = 13 gives 2. One width serves
        // for all characters, so the result fits a fixed-width font, and At.Y plays no part.
        Box.Peer().SetSelection((At.X - 2 + Cell / 2) / Cell, 0);
    }

    void PressTab(TForm& Form, bool Backwards) override
    {
        // The form's key handler sees the Tab key first, and the focus moves only if the handler's
        // result is not 0. A form that takes the key for itself thus keeps the focus where it is.
        if (backend::FormEvents::KeyDown(Form, 0x09, Backwards ? TShiftState{ssShift} : TShiftState{0}) != 0)
            HeadlessForm(Form).Tab(Backwards);
    }

    TRect SystemBounds(TControl& Control) override
    {
        if (auto* Label = dynamic_cast<TLabel*>(&Control))
            return HeadlessLabel(*Label).Bounds;
        if (auto* Box = dynamic_cast<TEdit*>(&Control))
            return HeadlessEdit(*Box).Bounds;
        if (auto* Area = dynamic_cast<TPictureArea*>(&Control))
            return HeadlessPictureArea(*Area).Bounds;
        // A control of another kind gets a default rectangle instead of a failure.
        return {};
    }

    TPoint ClientToScreen(TForm& Form, TPoint Client) override
    {
        const TPoint Origin = HeadlessForm(Form).Origin();
        return {Origin.X + Client.X, Origin.Y + Client.Y};
    }

    std::string AccessibleName(TControl& Control) override
    {
        if (auto* Box = dynamic_cast<TEdit*>(&Control))
            return HeadlessEdit(*Box).AccessibleName();
        if (auto* Area = dynamic_cast<TPictureArea*>(&Control))
            return Area->Name();
        return "(no object)";
    }

    std::string AccessibleDescription(TPictureArea& Area) override { return Area.Description(); }

    std::string AccessibleValue(TEdit& Box) override { return Box.Peer().Text(); }

    TRect AccessibleBounds(TPictureArea& Area) override
    {
        const TRect& B = HeadlessPictureArea(Area).Bounds;
        // Only the corner is converted, as going to the screen is a plain shift. With the form's
        // origin at (100, 50), an area at (8, 8) lands at (108, 58) and keeps its width and
        // height.
        const TPoint TopLeft = ClientToScreen(Area.Owner(), {B.Left, B.Top});
        return Bounds(TopLeft.X, TopLeft.Y, B.Width(), B.Height());
    }

    std::unique_ptr<AccessibleEvents> ListenToAccessibleEvents() override
    {
        return std::make_unique<HeadlessAccessibleEvents>();
    }

    WindowImage Grab(TForm& Form) override
    {
        HeadlessProcessMessages();
        const THeadlessImage Shown = HeadlessForm(Form).Picture();
        std::vector<std::uint32_t> Pixels;
        // Both sides are widened before they are multiplied, so the product is not formed in int.
        // The loops then store row after row from the top, which puts pixel (X, Y) at index Y *
        // Width + X.
        Pixels.reserve(static_cast<std::size_t>(Shown.Width()) * static_cast<std::size_t>(Shown.Height()));
        for (int Y = 0; Y < Shown.Height(); ++Y)
            for (int X = 0; X < Shown.Width(); ++X)
                Pixels.push_back(Shown.Pixel(X, Y));
        return WindowImage(Shown.Width(), Shown.Height(), 1, std::move(Pixels));
    }
};

} // namespace

WindowDriver& Driver()
{
    // Made at the first call and kept until the program ends, so the reference stays valid and all
    // callers share one driver.
    static HeadlessDriver Headless;
    return Headless;
}

} // namespace kibu::test
