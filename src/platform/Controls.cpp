// The backend-neutral half of the controls: ownership and anchors.

#include "Controls.h"

#include "Form.h"

TControl::TControl(TForm* Owner) : Owner_(*Owner)
{
    Owner->Adopt(this);
}

TControl::~TControl() = default;

void TControl::SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height)
{
    Bounds_ = {Left, Top, Width, Height};
    Anchored_ = Bounds_;
    AnchorClientWidth_ = Owner_.ClientWidth();
    AnchorClientHeight_ = Owner_.ClientHeight();
    ApplyBounds();
}

TBounds TControl::AnchoredBounds(std::int32_t ClientWidth, std::int32_t ClientHeight) const
{
    TBounds R = Anchored_;
    const std::int32_t Dx = ClientWidth - AnchorClientWidth_;
    const std::int32_t Dy = ClientHeight - AnchorClientHeight_;
    const bool Left = Anchors_ & akLeft, Right = Anchors_ & akRight;
    const bool Top = Anchors_ & akTop, Bottom = Anchors_ & akBottom;
    if (Left && Right)
        R.Width += Dx;
    else if (Right)
        R.Left += Dx;
    else if (!Left)
        R.Left += Dx / 2;
    if (Top && Bottom)
        R.Height += Dy;
    else if (Bottom)
        R.Top += Dy;
    else if (!Top)
        R.Top += Dy / 2;
    return R;
}

void TControl::FollowAnchors(std::int32_t ClientWidth, std::int32_t ClientHeight)
{
    const TBounds Next = AnchoredBounds(ClientWidth, ClientHeight);
    if (Next == Bounds_)
        return;
    Bounds_ = Next;
    ApplyBounds();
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

void TPictureArea::SetName(const std::string& Text)
{
    if (Text == Name_)
        return;
    Name_ = Text;
    NameChanged();
}

void TPictureArea::SetDescription(const std::string& Text)
{
    if (Text == Description_)
        return;
    Description_ = Text;
    DescriptionChanged();
}
