#pragma once
// The browser backend: the platform's windows as elements of the page
// (WebPage.js). Seen by the browser backend and its tests, never by the window code.

#include "Backend.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Form.h"
#include "WebCanvas.h"

#include <string>
#include <vector>

// The form: a block over the whole browser window, its face a canvas.
class TWebForm final : public backend::FormPeer {
public:
    explicit TWebForm(TForm& Owner);
    ~TWebForm() override;
    TWebForm(const TWebForm&) = delete;
    TWebForm& operator=(const TWebForm&) = delete;

    TForm& Owner;
    int Element() const { return Element_; }

    void ApplyCaption() override;
    void ApplyColor() override;
    void ApplyFont() override;
    void ApplyConstraints() override;
    void ApplyTabOrder(const std::vector<TEdit*>& Ordered) override;
    TSize ClientSize() const override;
    void SetClientSize(std::int32_t Width, std::int32_t Height) override;
    bool Visible() const override;
    void Invalidate() override;
    void Show() override;

    // What the page reports, taken by the loop in turn.
    void PageResized();
    void PagePaint();
    void PageKey(std::uint16_t Key, TShiftState Shift);

    // The form an element number of the page belongs to, or null.
    static TWebForm* Find(int Element);

private:
    // The client size the page gives the form now; the form takes it.
    void TakePageSize();

    int Element_;
    TSize Size_;
    TWebCanvas Canvas_;
};

class TWebLabel final : public backend::LabelPeer {
public:
    explicit TWebLabel(TLabel& Owner);
    ~TWebLabel() override;
    TWebLabel(const TWebLabel&) = delete;
    TWebLabel& operator=(const TWebLabel&) = delete;
    TLabel& Owner;
    int Element() const { return Element_; }

    void ApplyBounds() override;
    void ApplyText() override;
    TSize TextSize() const override;

private:
    int Element_;
};

class TWebEdit final : public backend::EditPeer {
public:
    explicit TWebEdit(TEdit& Owner);
    ~TWebEdit() override;
    TWebEdit(const TWebEdit&) = delete;
    TWebEdit& operator=(const TWebEdit&) = delete;
    TEdit& Owner;
    int Element() const { return Element_; }

    void ApplyBounds() override;
    void ApplyFont() override;
    void ApplyColor() override;
    void ApplyReadOnly() override;
    void ApplyMaxLength() override;
    std::string Text() const override;
    void SetText(const std::string& Text) override;
    std::int32_t SelStart() const override;
    std::int32_t SelLength() const override;
    void SetSelection(std::int32_t Start, std::int32_t Length) override;
    bool Focused() const override;
    void SetFocus() override;
    // Takes the focus as entering by keyboard does: with the whole text
    // selected where the box selects on entry.
    void Enter();

private:
    int Element_;
};

// The picture area: an element over the dial that assistive technology reads
// as an image with the area's name and description; the face shows the pixels.
class TWebPictureArea final : public backend::PictureAreaPeer {
public:
    explicit TWebPictureArea(TPictureArea& Owner);
    ~TWebPictureArea() override;
    TWebPictureArea(const TWebPictureArea&) = delete;
    TWebPictureArea& operator=(const TWebPictureArea&) = delete;
    TPictureArea& Owner;
    int Element() const { return Element_; }

    void ApplyBounds() override;
    void NameChanged() override;
    void DescriptionChanged() override;

private:
    int Element_;
};

inline TWebForm& WebForm(TForm& Form) { return static_cast<TWebForm&>(Form.Peer()); }
inline TWebEdit& WebEdit(TEdit& Edit) { return static_cast<TWebEdit&>(Edit.Peer()); }
inline TWebLabel& WebLabel(TLabel& Label) { return static_cast<TWebLabel&>(Label.Peer()); }
inline TWebPictureArea& WebPictureArea(TPictureArea& Area) { return static_cast<TWebPictureArea&>(Area.Peer()); }

// Dispatches what the page has posted, without waiting for more: the loop's
// work for a caller that runs no loop (the window suite's driver).
void WebProcessPendingMessages();

// The open dialog and the message box (WebDialogs.cpp).
TUserDialogs& WebDialogs();
