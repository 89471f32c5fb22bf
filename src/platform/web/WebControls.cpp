// The controls as the page's own elements: a label over a <label>, an edit box
// over an <input>, a picture area over the form's canvas.

#include "WebBackend.h"
#include "WebRender.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, KibuRemove, (int Element), { Module.kibuElements[Element].remove(); Module.kibuRemove(Element); });
EM_JS(void, KibuPlace, (int Element, int Left, int Top, int Width, int Height), {
    Module.kibuPage.place(Element, Left, Top, Width, Height);
});
EM_JS(int, KibuLabel, (int Form), { return Module.kibuPage.label(Form); });
EM_JS(void, KibuSetLabel, (int Label, const char* Text, int RightAligned, int WordWrap, int Target), {
    Module.kibuPage.setLabel(Label, UTF8ToString(Text), RightAligned, WordWrap, Target);
});
EM_JS(int, KibuLabelWidth, (int Label), { return Module.kibuPage.labelWidth(Label); });
EM_JS(int, KibuLabelHeight, (int Label), { return Module.kibuPage.labelHeight(Label); });
EM_JS(int, KibuEdit, (int Form), { return Module.kibuPage.edit(Form); });
EM_JS(void, KibuEditFont, (int Edit, const char* Font, int Color), {
    Module.kibuPage.setEditFont(Edit, UTF8ToString(Font), Color);
});
EM_JS(void, KibuEditColor, (int Edit, int Color), { Module.kibuPage.setEditColor(Edit, Color); });
EM_JS(void, KibuEditReadOnly, (int Edit, int On), { Module.kibuPage.setReadOnly(Edit, On); });
EM_JS(void, KibuEditMaxLength, (int Edit, int Length), { Module.kibuPage.setMaxLength(Edit, Length); });
EM_JS(void, KibuEditSetText, (int Edit, const char* Text), { Module.kibuPage.setText(Edit, UTF8ToString(Text)); });
EM_JS(void, KibuEditLabels, (int Edit, const char* Labels), {
    Module.kibuPage.setBoxLabels(Edit, UTF8ToString(Labels));
});
// Text() sizes its buffer from this number, so it has to count the same units that copyText
// writes, without the terminator.
EM_JS(int, KibuEditTextLength, (int Edit), { return Module.kibuPage.textLength(Edit); });
EM_JS(void, KibuEditCopyText, (int Edit, char* To, int Size), { Module.kibuPage.copyText(Edit, To, Size); });
EM_JS(int, KibuEditSelStart, (int Edit), { return Module.kibuPage.selectionStart(Edit); });
EM_JS(int, KibuEditSelLength, (int Edit), { return Module.kibuPage.selectionLength(Edit); });
EM_JS(void, KibuEditSelect, (int Edit, int Start, int Length), { Module.kibuPage.select(Edit, Start, Length); });
EM_JS(int, KibuEditFocused, (int Edit), { return Module.kibuPage.focused(Edit); });
EM_JS(void, KibuEditFocus, (int Edit, int SelectAll), { Module.kibuPage.focus(Edit, SelectAll); });
EM_JS(int, KibuPictureArea, (int Form), { return Module.kibuPage.pictureArea(Form); });
EM_JS(void, KibuPictureName, (int Area, const char* Text), {
    Module.kibuPage.setPictureName(Area, UTF8ToString(Text));
});
EM_JS(void, KibuPictureDescription, (int Area, const char* Text), {
    Module.kibuPage.setPictureDescription(Area, UTF8ToString(Text));
});
// clang-format on

namespace {

// The constructors below call this while they initialise Element_, so the form's own peer must
// already exist by then. WebForm casts without a check: the peer has to be a TWebForm.
int FormOf(TControl& Control)
{
    return WebForm(Control.Owner()).Element();
}

// The page takes a corner and a size, not two corners: a rectangle from (10, 20) to (110, 45) goes
// out as 10, 20, 100, 25.
void Place(int Element, const TRect& B)
{
    KibuPlace(Element, B.Left, B.Top, B.Width(), B.Height());
}

} // namespace

TWebLabel::TWebLabel(TLabel& Label) : Owner(Label), Element_(KibuLabel(FormOf(Label))) {}

namespace {

// Each box of Form named by all its labels, in reading order (NamingLabels):
// a label element names only the box it leads to.
void NameBoxes(TForm& Form)
{
    // All boxes of the form are done, not just the changed one, because one label that moves or
    // changes its target can alter the names of several boxes.
    for (TEdit* Box : Form.ControlsOf<TEdit>()) {
        std::string Labels;
        // Element numbers go out separated by spaces: labels 4 and 7 give "4 7 ". A box without
        // labels still sends its empty list, which replaces the one sent before.
        for (TLabel* Label : NamingLabels(*Box))
            Labels += std::to_string(static_cast<TWebLabel&>(Label->Peer()).Element()) + " ";
        KibuEditLabels(WebEdit(*Box).Element(), Labels.c_str());
    }
}

} // namespace

TWebLabel::~TWebLabel()
{
    KibuRemove(Element_);
}

// A moved label can change the reading order, so the boxes are named again after the element is in
// its new place.
void TWebLabel::ApplyBounds()
{
    Place(Element_, Owner.Bounds());
    NameBoxes(Owner.Owner());
}

void TWebLabel::ApplyText()
{
    // A label names the box it leads to, as a screen reader reads the box.
    auto* Target = dynamic_cast<TEdit*>(Owner.FocusControl());
    // Wrapping is asked for only when the label does not size itself to its text. A target of 0
    // tells the page that the label leads to no box.
    KibuSetLabel(Element_, Owner.Caption().c_str(), Owner.Alignment() == taRightJustify,
                 Owner.WordWrap() && !Owner.AutoSize(), Target != nullptr ? WebEdit(*Target).Element() : 0);
    NameBoxes(Owner.Owner());
}

// The page measures the label's element, so the result fits the caption last handed over by
// ApplyText.
TSize TWebLabel::TextSize() const
{
    return {KibuLabelWidth(Element_), KibuLabelHeight(Element_)};
}

TWebEdit::TWebEdit(TEdit& Edit) : Owner(Edit), Element_(KibuEdit(FormOf(Edit))) {}

TWebEdit::~TWebEdit()
{
    KibuRemove(Element_);
}

// Moving a box can change which labels come before it, so the names are worked out again here as
// well.
void TWebEdit::ApplyBounds()
{
    Place(Element_, Owner.Bounds());
    NameBoxes(Owner.Owner());
}

// The box takes its font and text colour from the form. A change of the form's font therefore
// reaches a box only when this is called for that box too.
void TWebEdit::ApplyFont()
{
    const TFont& Font = Owner.Owner().Font();
    KibuEditFont(Element_, CssFont(Font).c_str(), static_cast<int>(ColorToRGB(Font.Color)));
}

void TWebEdit::ApplyColor()
{
    KibuEditColor(Element_, static_cast<int>(ColorToRGB(Owner.Color())));
}

void TWebEdit::ApplyReadOnly()
{
    KibuEditReadOnly(Element_, Owner.ReadOnly());
}

void TWebEdit::ApplyMaxLength()
{
    KibuEditMaxLength(Element_, Owner.MaxLength());
}

std::string TWebEdit::Text() const
{
    // The length is asked first and the copy made after it, with nothing in between that could let
    // the text change.
    std::string Value(static_cast<std::size_t>(KibuEditTextLength(Element_)), '\0');
    // The copy ends in a terminator: room for it, then off again.
    Value.push_back('\0');
    // The size passed counts the terminator: a text of 5 bytes gets a buffer of 6, and pop_back
    // brings the string back to 5.
    KibuEditCopyText(Element_, Value.data(), static_cast<int>(Value.size()));
    Value.pop_back();
    return Value;
}

// The text crosses as a C string, so the page receives it up to the first zero byte.
void TWebEdit::SetText(const std::string& Text)
{
    KibuEditSetText(Element_, Text.c_str());
}

std::int32_t TWebEdit::SelStart() const
{
    return KibuEditSelStart(Element_);
}

std::int32_t TWebEdit::SelLength() const
{
    return KibuEditSelLength(Element_);
}

void TWebEdit::SetSelection(std::int32_t Start, std::int32_t Length)
{
    KibuEditSelect(Element_, Start, Length);
}

bool TWebEdit::Focused() const
{
    return KibuEditFocused(Element_) != 0;
}

// Leaves the selection alone, unlike Enter, which asks for the whole text to be selected if the
// box's AutoSelect is set.
void TWebEdit::SetFocus()
{
    KibuEditFocus(Element_, false);
}

// TWebForm::Show uses this for the box with the lowest tab order.
void TWebEdit::Enter()
{
    KibuEditFocus(Element_, Owner.AutoSelect());
}

TWebPictureArea::TWebPictureArea(TPictureArea& Area) : Owner(Area), Element_(KibuPictureArea(FormOf(Area))) {}

TWebPictureArea::~TWebPictureArea()
{
    KibuRemove(Element_);
}

// A picture area plays no part in naming the boxes, so moving one needs no NameBoxes.
void TWebPictureArea::ApplyBounds()
{
    Place(Element_, Owner.Bounds());
}

void TWebPictureArea::NameChanged()
{
    KibuPictureName(Element_, Owner.Name().c_str());
}

void TWebPictureArea::DescriptionChanged()
{
    KibuPictureDescription(Element_, Owner.Description().c_str());
}
