#pragma once
// The headless backend: the platform kept in memory, drawn into images, its
// events sent by whoever drives it (the tests' driver). No window system, no
// toolkit: the contract of Backend.h and nothing else, which makes it the
// reference for a new backend and the window suite's fastest test bed.
// Seen by the headless backend and its tests, never by the window code.

#include "Backend.h"
#include "Controls.h"
#include "Form.h"
#include "HeadlessCanvas.h"

#include <string>
#include <vector>

// The desktop the headless windows stand on, and the frame round each.
inline constexpr TSize HeadlessDesktop{1024, 768};
inline constexpr TPoint HeadlessFrameOrigin{4, 30}; // the client area's place in the frame

class THeadlessForm final : public backend::FormPeer {
public:
    explicit THeadlessForm(TForm& Owner);
    ~THeadlessForm() override;
    THeadlessForm(const THeadlessForm&) = delete;
    THeadlessForm& operator=(const THeadlessForm&) = delete;

    TForm& Owner;

    // What the form says is read when it paints: a change only asks for a paint.
    void ApplyCaption() override {}
    void ApplyColor() override { Invalidate(); }
    void ApplyFont() override { Invalidate(); }
    void ApplyTabOrder(const std::vector<TEdit*>& Ordered) override { TabOrder_ = Ordered; }
    TSize ClientSize() const override { return Size_; }
    void SetClientSize(std::int32_t Width, std::int32_t Height) override;
    bool Visible() const override { return Visible_; }
    void Invalidate() override { Dirty_ = true; }
    void CentreOnDesktop() override;
    void Show() override;
    void DescriptionChanged() override { ++DescriptionChanges; }

    // Told to assistive technology, for the driver.
    int DescriptionChanges = 0;

    // The window system's side, for the driver.
    // The user drags the frame: the size the form's limits allow.
    void Resize(std::int32_t Width, std::int32_t Height);
    // A paint when one is due; true when there was one.
    bool PaintIfDue();
    // The client area as it shows now: the face, the labels and the boxes.
    THeadlessImage Picture() const;
    // Where the client area's top-left pixel lies on the desktop.
    TPoint Origin() const { return Origin_; }
    // The box with the keyboard focus, or null.
    TEdit* Focus() const { return Focus_; }
    // The focus moves to Box; entered by keyboard, its whole text is selected.
    void Enter(TEdit* Box, bool ByKeyboard);
    // Tab or Shift+Tab, once the form's key handler has let it through.
    void Tab(bool Backwards);

private:
    TSize Size_;
    TPoint Origin_;
    bool Visible_ = false;
    bool Dirty_ = false;
    TEdit* Focus_ = nullptr;
    std::vector<TEdit*> TabOrder_;
    THeadlessImage Face_;
    THeadlessCanvas Canvas_;
};

// A label is drawn on the face after the form's paint.
class THeadlessLabel final : public backend::LabelPeer {
public:
    explicit THeadlessLabel(TLabel& Label) : Owner(Label) {}
    TLabel& Owner;
    TRect Bounds; // where the window system has it

    void ApplyBounds() override { Bounds = Owner.Bounds(); }
    void ApplyText() override {}
    TSize TextSize() const override;
};

class THeadlessEdit final : public backend::EditPeer {
public:
    explicit THeadlessEdit(TEdit& Edit) : Owner(Edit) {}
    TEdit& Owner;
    TRect Bounds;

    void ApplyBounds() override { Bounds = Owner.Bounds(); }
    void ApplyFont() override {}
    void ApplyColor() override {}
    void ApplyReadOnly() override {}
    void ApplyMaxLength() override {}
    std::string Text() const override { return Text_; }
    void SetText(const std::string& Text) override;
    std::int32_t SelStart() const override { return SelStart_; }
    std::int32_t SelLength() const override { return SelLength_; }
    void SetSelection(std::int32_t Start, std::int32_t Length) override;
    bool Focused() const override;
    void SetFocus() override;

    // The user types Text, key by key: read-only takes none, the length limit holds.
    void Type(const std::string& Text);
    // What a screen reader reads as the box's name: the label that leads to it.
    std::string AccessibleName() const;

private:
    std::string Text_;
    std::int32_t SelStart_ = 0, SelLength_ = 0;
};

class THeadlessPictureArea final : public backend::PictureAreaPeer {
public:
    explicit THeadlessPictureArea(TPictureArea& Area) : Owner(Area) {}
    TPictureArea& Owner;
    TRect Bounds;
    // Announcements to assistive technology so far.
    int NameChanges = 0, DescriptionChanges = 0;

    void ApplyBounds() override { Bounds = Owner.Bounds(); }
    void NameChanged() override { ++NameChanges; }
    void DescriptionChanged() override { ++DescriptionChanges; }
};

inline THeadlessForm& HeadlessForm(TForm& Form) { return static_cast<THeadlessForm&>(Form.Peer()); }
inline THeadlessEdit& HeadlessEdit(TEdit& Edit) { return static_cast<THeadlessEdit&>(Edit.Peer()); }
inline THeadlessLabel& HeadlessLabel(TLabel& Label) { return static_cast<THeadlessLabel&>(Label.Peer()); }
inline THeadlessPictureArea& HeadlessPictureArea(TPictureArea& Area)
{
    return static_cast<THeadlessPictureArea&>(Area.Peer());
}

// The messages due: a wake of the loop or a paint. False when none is.
bool HeadlessTakeMessage();
// Takes every message due, as a window system idles its way through them.
void HeadlessProcessMessages();
