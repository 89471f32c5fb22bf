// The form's window as a block of the page: events to the form, properties to
// the page's styles.

#include "WebBackend.h"
#include "WebRender.h"

#include <emscripten.h>

#include <algorithm>
#include <map>

// clang-format off
EM_JS(int, KibuForm, (), { return Module.kibuPage.form(); });
EM_JS(void, KibuFormDestroy, (int Form), { Module.kibuPage.destroy(Form); });
EM_JS(int, KibuFormFace, (int Form), { return Module.kibuPage.face(Form); });
EM_JS(void, KibuTitle, (const char* Text), { Module.kibuPage.title(UTF8ToString(Text)); });
EM_JS(void, KibuFormColor, (int Form, int Color), { Module.kibuPage.setColor(Form, Color); });
EM_JS(void, KibuFormFont, (int Form, const char* Font, int Color), {
    Module.kibuPage.setFont(Form, UTF8ToString(Font), Color);
});
EM_JS(void, KibuFormMinimumSize, (int Form, int Width, int Height), {
    Module.kibuPage.setMinimumSize(Form, Width, Height);
});
EM_JS(int, KibuFormClientWidth, (int Form), { return Module.kibuPage.clientWidth(Form); });
EM_JS(int, KibuFormClientHeight, (int Form), { return Module.kibuPage.clientHeight(Form); });
EM_JS(int, KibuFormVisible, (int Form), { return Module.kibuPage.visible(Form); });
EM_JS(void, KibuFormShow, (int Form), { Module.kibuPage.show(Form); });
EM_JS(void, KibuFormInvalidate, (int Form), { Module.kibuPage.invalidate(Form); });
EM_JS(double, KibuFormPrepareFace, (int Form), { return Module.kibuPage.prepareFace(Form); });
EM_JS(void, KibuMoveToEnd, (int Element), { Module.kibuPage.moveToEnd(Element); });
// clang-format on

namespace {

std::map<int, TWebForm*>& Forms()
{
    static std::map<int, TWebForm*> Known;
    return Known;
}

} // namespace

TWebForm::TWebForm(TForm& Form) : Owner(Form), Element_(KibuForm())
{
    Forms()[Element_] = this;
}

TWebForm::~TWebForm()
{
    Forms().erase(Element_);
    KibuFormDestroy(Element_);
}

TWebForm* TWebForm::Find(int Element)
{
    const auto Found = Forms().find(Element);
    return Found != Forms().end() ? Found->second : nullptr;
}

void TWebForm::ApplyCaption()
{
    // The browser's tab shows the page's title where a window shows its caption.
    KibuTitle(Owner.Caption().c_str());
}

void TWebForm::ApplyColor()
{
    KibuFormColor(Element_, static_cast<int>(ColorToRGB(Owner.Color())));
}

void TWebForm::ApplyFont()
{
    KibuFormFont(Element_, CssFont(Owner.Font()).c_str(), static_cast<int>(ColorToRGB(Owner.Font().Color)));
}

void TWebForm::ApplyConstraints()
{
    // The page has no frame of its own; it scrolls below the least client size.
    const TSize Least = Owner.MinClientSize();
    KibuFormMinimumSize(Element_, Least.Width, Least.Height);
}

void TWebForm::ApplyTabOrder(const std::vector<TEdit*>& Ordered)
{
    // Tab follows the page's order.
    for (TEdit* Box : Ordered)
        KibuMoveToEnd(WebEdit(*Box).Element());
}

TSize TWebForm::ClientSize() const
{
    return Size_;
}

void TWebForm::SetClientSize(std::int32_t Width, std::int32_t Height)
{
    // Kept until shown: from then on the browser window gives the size.
    if (Visible() || (Width == Size_.Width && Height == Size_.Height))
        return;
    Size_ = {Width, Height};
    backend::FormEvents::Resized(Owner);
}

bool TWebForm::Visible() const
{
    return KibuFormVisible(Element_) != 0;
}

void TWebForm::Invalidate()
{
    KibuFormInvalidate(Element_);
}

void TWebForm::Show()
{
    KibuFormShow(Element_);
    TakePageSize();
    Invalidate();
    // The active window's focus goes to its first box, which entering selects whole.
    const std::vector<TEdit*> Boxes = Owner.ControlsOf<TEdit>();
    const auto First = std::min_element(Boxes.begin(), Boxes.end(),
                                        [](TEdit* A, TEdit* B) { return A->TabOrder() < B->TabOrder(); });
    if (First != Boxes.end())
        WebEdit(**First).Enter();
}

void TWebForm::TakePageSize()
{
    const TSize Page{KibuFormClientWidth(Element_), KibuFormClientHeight(Element_)};
    if (Page == Size_)
        return;
    Size_ = Page;
    backend::FormEvents::Resized(Owner);
}

void TWebForm::PageResized()
{
    const TSize Before = Size_;
    TakePageSize();
    // The same size at a new pixel ratio: the face is drawn again in the new pixels.
    if (Size_ == Before)
        Invalidate();
}

void TWebForm::PagePaint()
{
    const double Scale = KibuFormPrepareFace(Element_);
    Canvas_.Begin(KibuFormFace(Element_), Scale, Owner.Font(), ColorToRGB(Owner.Font().Color));
    // The handler gets a face already filled with the form's colour.
    Canvas_.FillAll(ColorToRGB(Owner.Color()));
    backend::FormEvents::Paint(Owner, Canvas_);
    Canvas_.End();
}

void TWebForm::PageKey(std::uint16_t Key, TShiftState Shift)
{
    // The key has reached its box already: the page hands it on after the fact.
    backend::FormEvents::KeyDown(Owner, Key, Shift);
}
