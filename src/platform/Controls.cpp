// The backend-neutral half of the controls: their state, ownership, anchors,
// and the order of steps when something changes.

#include "Controls.h"

#include "Backend.h"
#include "Form.h"

#include <algorithm>
#include <vector>

TControl::TControl(TForm* Owner) : Owner_(*Owner)
{
    Owner->Adopt(this);
}

TControl::~TControl() = default;

void TControl::SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height)
{
    Bounds_ = kibu::Bounds(Left, Top, Width, Height);
    Anchored_ = Bounds_;
    AnchorClientWidth_ = Owner_.ClientWidth();
    AnchorClientHeight_ = Owner_.ClientHeight();
    ApplyBounds();
}

TRect TControl::AnchoredBounds(std::int32_t ClientWidth, std::int32_t ClientHeight) const
{
    TRect R = Anchored_;
    const std::int32_t Dx = ClientWidth - AnchorClientWidth_;
    const std::int32_t Dy = ClientHeight - AnchorClientHeight_;
    const bool Left = Anchors_ & akLeft, Right = Anchors_ & akRight;
    const bool Top = Anchors_ & akTop, Bottom = Anchors_ & akBottom;
    if (Left && Right) {
        R.Right += Dx;
    } else if (Right) {
        R.Left += Dx;
        R.Right += Dx;
    } else if (!Left) {
        R.Left += Dx / 2;
        R.Right += Dx / 2;
    }
    if (Top && Bottom) {
        R.Bottom += Dy;
    } else if (Bottom) {
        R.Top += Dy;
        R.Bottom += Dy;
    } else if (!Top) {
        R.Top += Dy / 2;
        R.Bottom += Dy / 2;
    }
    return R;
}

void TControl::FollowAnchors(std::int32_t ClientWidth, std::int32_t ClientHeight)
{
    const TRect Next = AnchoredBounds(ClientWidth, ClientHeight);
    if (Next == Bounds_)
        return;
    Bounds_ = Next;
    ApplyBounds();
}

TLabel::TLabel(TForm* Owner) : TControl(Owner), Peer_(backend::Instance().CreateLabelPeer(*this)) {}

TLabel::~TLabel() = default;

void TLabel::ApplyBounds()
{
    Peer_->ApplyBounds();
}

void TLabel::ParentChanged()
{
    Changed();
}

void TLabel::SetCaption(const std::string& Text)
{
    Caption_ = Text;
    Changed();
}

void TLabel::SetAlignment(TAlignment Value)
{
    Alignment_ = Value;
    Changed();
}

void TLabel::SetWordWrap(bool On)
{
    WordWrap_ = On;
    Changed();
}

void TLabel::SetAutoSize(bool On)
{
    AutoSize_ = On;
    Changed();
}

void TLabel::SetFocusControl(TControl* Control)
{
    FocusControl_ = Control;
    Changed();
}

void TLabel::Changed()
{
    Peer_->ApplyText();
    if (!AutoSize_)
        return;
    const TSize Text = Peer_->TextSize();
    const TRect B = Bounds();
    if (Text.Width != B.Width() || Text.Height != B.Height())
        SetBounds(B.Left, B.Top, Text.Width, Text.Height);
}

std::vector<TLabel*> NamingLabels(TEdit& Box)
{
    std::vector<TLabel*> Labels;
    const TForm& Form = Box.Owner();
    for (TLabel* Label : Form.ControlsOf<TLabel>())
        if (Label->FocusControl() == &Box)
            Labels.push_back(Label);
    // What follows on its row, left to right.
    const TRect& Own = Box.Bounds();
    std::vector<TControl*> After;
    for (const auto& Control : Form.Controls()) {
        const TRect& B = Control->Bounds();
        if (Control.get() != &Box && B.Left >= Own.Right && B.Top < Own.Bottom && B.Bottom > Own.Top)
            After.push_back(Control.get());
    }
    std::stable_sort(After.begin(), After.end(),
                     [](const TControl* A, const TControl* B) { return A->Bounds().Left < B->Bounds().Left; });
    for (TControl* Control : After) {
        auto* Label = dynamic_cast<TLabel*>(Control);
        if (Label == nullptr) {
            if (dynamic_cast<TEdit*>(Control) != nullptr)
                break;
            continue;
        }
        if (Label->FocusControl() != nullptr)
            break;
        Labels.push_back(Label);
    }
    return Labels;
}

std::string AccessibleName(TEdit& Box)
{
    std::string Name;
    for (const TLabel* Label : NamingLabels(Box)) {
        if (!Name.empty() && !Label->Caption().empty())
            Name += ' ';
        Name += Label->Caption();
    }
    return Name;
}

TEdit::TEdit(TForm* Owner) : TControl(Owner), Peer_(backend::Instance().CreateEditPeer(*this))
{
    Peer_->ApplyFont();
    Peer_->ApplyColor();
}

TEdit::~TEdit() = default;

void TEdit::ApplyBounds()
{
    Peer_->ApplyBounds();
}

void TEdit::ParentChanged()
{
    Peer_->ApplyFont();
    Peer_->ApplyColor();
}

std::string TEdit::Text() const
{
    return Peer_->Text();
}

void TEdit::SetText(const std::string& Text)
{
    Peer_->SetText(Text);
}

void TEdit::SetReadOnly(bool On)
{
    ReadOnly_ = On;
    Peer_->ApplyReadOnly();
}

void TEdit::SetMaxLength(std::int32_t Length)
{
    MaxLength_ = Length;
    Peer_->ApplyMaxLength();
}

void TEdit::SetColor(TColor Color)
{
    Color_ = Color;
    Peer_->ApplyColor();
}

void TEdit::SetTabOrder(std::int32_t Order)
{
    TabOrder_ = Order;
    Owner().ApplyTabOrder();
}

std::int32_t TEdit::SelStart() const
{
    return Peer_->SelStart();
}

std::int32_t TEdit::SelLength() const
{
    return Peer_->SelLength();
}

void TEdit::SetSelLength(std::int32_t Length)
{
    Peer_->SetSelection(SelStart(), Length > 0 ? Length : 0);
}

bool TEdit::Focused() const
{
    return Peer_->Focused();
}

void TEdit::SetFocus()
{
    Peer_->SetFocus();
}

TPictureArea::TPictureArea(TForm* Owner) : TControl(Owner), Peer_(backend::Instance().CreatePictureAreaPeer(*this))
{
}

TPictureArea::~TPictureArea() = default;

void TPictureArea::ApplyBounds()
{
    Peer_->ApplyBounds();
}

void TPictureArea::SetName(const std::string& Text)
{
    if (Text == Name_)
        return;
    Name_ = Text;
    Peer_->NameChanged();
    Owner().Peer().DescriptionChanged();
}

void TPictureArea::SetDescription(const std::string& Text)
{
    if (Text == Description_)
        return;
    Description_ = Text;
    Peer_->DescriptionChanged();
    Owner().Peer().DescriptionChanged();
}

std::string AccessibleDescription(const TForm& Form)
{
    std::string Text;
    for (const TPictureArea* Area : Form.ControlsOf<TPictureArea>()) {
        if (Area->Description().empty())
            continue;
        if (!Text.empty())
            Text += ' ';
        Text += Area->Name().empty() ? Area->Description() : Area->Name() + ": " + Area->Description();
    }
    return Text;
}
