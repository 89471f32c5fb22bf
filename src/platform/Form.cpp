// The backend-neutral half of TForm: its state, its controls, the order of
// its steps, and the events the backend hands it.

#include "Form.h"

#include "Application.h"
#include "Backend.h"
#include "Controls.h"

#include <algorithm>
#include <stdexcept>

TForm::TForm(const char* ClassName) : Peer_(backend::Instance().CreateFormPeer(*this, ClassName))
{
    Peer_->ApplyBorderIcons();
    Peer_->ApplyColor();
    Peer_->ApplyFont();
}

TForm::~TForm()
{
    // The controls' windows lie inside the form's: they go first.
    Controls_.clear();
}

void TForm::SetCaption(const std::string& Text)
{
    if (Text == Caption_)
        return;
    Caption_ = Text;
    Peer_->ApplyCaption();
}

std::int32_t TForm::ClientWidth() const
{
    return Peer_->ClientSize().Width;
}

std::int32_t TForm::ClientHeight() const
{
    return Peer_->ClientSize().Height;
}

void TForm::SetClientSize(std::int32_t Width, std::int32_t Height)
{
    Peer_->SetClientSize(Width, Height);
}

void TForm::SetColor(TColor Color)
{
    Color_ = Color;
    Peer_->ApplyColor();
}

void TForm::SetFont(const TFont& Font)
{
    Font_ = Font;
    Peer_->ApplyFont();
    for (const auto& Control : Controls_)
        Control->ParentChanged();
}

void TForm::SetBorderIcons(TBorderIcons Icons)
{
    BorderIcons_ = Icons;
    Peer_->ApplyBorderIcons();
}

void TForm::SetConstraints(const TSizeConstraints& Limits)
{
    Constraints_ = Limits;
    Peer_->ApplyConstraints();
}

namespace {

std::int32_t ClientLimit(std::int32_t Outer, std::int32_t Frame)
{
    return Outer > 0 ? std::max(Outer - Frame, 1) : 0;
}

} // namespace

TSize TForm::MinClientSize() const
{
    return {ClientLimit(Constraints_.MinWidth, DesignFrame.Width), ClientLimit(Constraints_.MinHeight, DesignFrame.Height)};
}

TSize TForm::MaxClientSize() const
{
    return {ClientLimit(Constraints_.MaxWidth, DesignFrame.Width), ClientLimit(Constraints_.MaxHeight, DesignFrame.Height)};
}

void TForm::SetDoubleBuffered(bool On)
{
    DoubleBuffered_ = On;
    Peer_->ApplyDoubleBuffered();
}

bool TForm::Visible() const
{
    return Peer_->Visible();
}

void TForm::Invalidate()
{
    Peer_->Invalidate();
}

kibu::Canvas& TForm::Canvas()
{
    if (PaintCanvas_ == nullptr)
        throw std::logic_error("the form is drawn on only while it paints");
    return *PaintCanvas_;
}

void TForm::SystemColorsChanged()
{
    TForm* Form = Application.MainForm();
    if (Form == nullptr)
        return;
    Form->Peer_->ApplyColor();
    Form->Peer_->ApplyFont();
    for (const auto& Control : Form->Controls_)
        Control->ParentChanged();
    Form->Peer_->Invalidate();
}

void TForm::Adopt(TControl* Control)
{
    Controls_.emplace_back(Control);
}

void TForm::LayOutControls()
{
    for (const auto& Control : Controls_)
        Control->FollowAnchors(ClientWidth(), ClientHeight());
}

void TForm::ApplyTabOrder()
{
    std::vector<TEdit*> Boxes = ControlsOf<TEdit>();
    std::stable_sort(Boxes.begin(), Boxes.end(), [](TEdit* A, TEdit* B) { return A->TabOrder() < B->TabOrder(); });
    Peer_->ApplyTabOrder(Boxes);
}

void TForm::Create()
{
    Created_ = true;
    Application.Call([this] { FormCreate(); });
}

void TForm::Show()
{
    ApplyTabOrder();
    Application.Call([this] { FormShow(); });
    if (Position_ == poDesktopCenter)
        Peer_->CentreOnDesktop();
    Peer_->Show();
}

namespace backend {

void FormEvents::Resized(TForm& Form)
{
    Form.LayOutControls();
    if (Form.Created_)
        Application.Call([&Form] { Form.FormResize(); });
}

void FormEvents::Paint(TForm& Form, kibu::Canvas& Canvas)
{
    if (!Form.Created_)
        return;
    Form.PaintCanvas_ = &Canvas;
    Application.Call([&Form] { Form.FormPaint(); });
    Form.PaintCanvas_ = nullptr;
}

std::int32_t FormEvents::HitTest(TForm& Form, TPoint Screen, std::int32_t Default)
{
    TWMNCHitTest Message{Screen, Default};
    if (Form.Created_)
        Application.Call([&] { Form.WMNCHitTest(Message); });
    return Message.Result;
}

std::uint16_t FormEvents::KeyDown(TForm& Form, std::uint16_t Key, TShiftState Shift)
{
    if (!Form.Created_ || !Form.KeyPreview())
        return Key;
    Application.Call([&] { Form.FormKeyDown(Key, Shift); });
    return Key;
}

void FormEvents::CloseRequested(TForm&)
{
    // The application object destroys the window once the loop has ended.
    Application.Terminate();
}

} // namespace backend
