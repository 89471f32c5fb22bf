#pragma once
// The kinds of control the window holds: labels drawn on its face, one-line
// edit boxes, and areas of the face that the window paints itself. The window
// owns them.

#include "Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TForm;

namespace backend {
class EditPeer;
class LabelPeer;
class PictureAreaPeer;
} // namespace backend

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

enum TAlignment { taLeftJustify, taRightJustify };

class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    TForm& Owner() const { return Owner_; }

    // Places the control in the client area as it is now; the anchors keep
    // its distances from there on.
    void SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height);
    const TRect& Bounds() const { return Bounds_; }
    TAnchors Anchors() const { return Anchors_; }
    void SetAnchors(TAnchors Anchors) { Anchors_ = Anchors; }

    // The bounds that keep the anchored distances of the bounds last set, in a
    // client area of the new size.
    TRect AnchoredBounds(std::int32_t ClientWidth, std::int32_t ClientHeight) const;

protected:
    // Registers with Owner, which destroys the control with itself.
    explicit TControl(TForm* Owner);
    // Moves the control to Bounds() in the backend.
    virtual void ApplyBounds() = 0;
    // The window's font changed.
    virtual void ParentChanged() {}

private:
    friend class TForm;
    void FollowAnchors(std::int32_t ClientWidth, std::int32_t ClientHeight);

    TForm& Owner_;
    TRect Bounds_;
    TRect Anchored_;            // the bounds the anchors measure from
    std::int32_t AnchorClientWidth_ = 0, AnchorClientHeight_ = 0;
    TAnchors Anchors_ = akLeft | akTop;
};

// Static text on the window's face, transparent: a press on it is a press on
// the face.
class TLabel : public TControl {
public:
    explicit TLabel(TForm* Owner);
    ~TLabel() override;

    const std::string& Caption() const { return Caption_; }
    void SetCaption(const std::string& Text);
    TAlignment Alignment() const { return Alignment_; }
    void SetAlignment(TAlignment Value);
    bool WordWrap() const { return WordWrap_; }
    void SetWordWrap(bool On);
    // On: the width follows the text, one line.
    bool AutoSize() const { return AutoSize_; }
    void SetAutoSize(bool On);
    // The box an accelerator in the caption would enter.
    TControl* FocusControl() const { return FocusControl_; }
    void SetFocusControl(TControl* Control);

    backend::LabelPeer& Peer() { return *Peer_; }

protected:
    void ApplyBounds() override;
    void ParentChanged() override;

private:
    // Shows what changed; an auto-sized label then takes its text's size.
    void Changed();

    std::string Caption_;
    TAlignment Alignment_ = taLeftJustify;
    bool WordWrap_ = false;
    bool AutoSize_ = true;
    TControl* FocusControl_ = nullptr;
    std::unique_ptr<backend::LabelPeer> Peer_;
};

// A one-line edit box, a window of its own.
class TEdit : public TControl {
public:
    explicit TEdit(TForm* Owner);
    ~TEdit() override;

    std::string Text() const;
    // Shown whole, whatever MaxLength says.
    void SetText(const std::string& Text);
    bool ReadOnly() const { return ReadOnly_; }
    void SetReadOnly(bool On);
    // Characters the user may type; 0: no limit. Text set by the program is not cut.
    std::int32_t MaxLength() const { return MaxLength_; }
    void SetMaxLength(std::int32_t Length);
    TColor Color() const { return Color_; }
    void SetColor(TColor Color);
    // Entering the box by keyboard selects its whole text.
    bool AutoSelect() const { return AutoSelect_; }
    void SetAutoSelect(bool On) { AutoSelect_ = On; }
    std::int32_t TabOrder() const { return TabOrder_; }
    void SetTabOrder(std::int32_t Order);

    std::int32_t SelStart() const;
    std::int32_t SelLength() const;
    // Keeps the start of the selection and ends it there; the caret is scrolled into view.
    void SetSelLength(std::int32_t Length);
    bool Focused() const;
    void SetFocus();

    backend::EditPeer& Peer() { return *Peer_; }

protected:
    void ApplyBounds() override;
    void ParentChanged() override;

private:
    bool ReadOnly_ = false;
    std::int32_t MaxLength_ = 0;
    TColor Color_ = clWindow;
    bool AutoSelect_ = true;
    std::int32_t TabOrder_ = 0;
    std::unique_ptr<backend::EditPeer> Peer_;
};

// The labels that name a box for assistive technology, in reading order: the
// one whose focus control it is, then those after it on its row that lead to
// no control, up to the next box or label that does ("open for", the box,
// "days").
std::vector<TLabel*> NamingLabels(TEdit& Box);
// Their captions joined: "The Kibu package has been open for days".
std::string AccessibleName(TEdit& Box);

// A part of the window's face that the window paints itself, such as a chart.
// It draws nothing and takes no input (a press on it is a press on the face);
// it gives the picture a name, a description and bounds for assistive
// technology such as screen readers. Keyboard focus never stops on it.
class TPictureArea : public TControl {
public:
    explicit TPictureArea(TForm* Owner);
    ~TPictureArea() override;

    const std::string& Name() const { return Name_; }
    void SetName(const std::string& Text);
    // Announced to assistive technology when it changes.
    const std::string& Description() const { return Description_; }
    void SetDescription(const std::string& Text);

    backend::PictureAreaPeer& Peer() { return *Peer_; }

protected:
    void ApplyBounds() override;

private:
    std::string Name_;
    std::string Description_;
    std::unique_ptr<backend::PictureAreaPeer> Peer_;
};

// What the window shows, told as it appears: each picture area's name and
// description ("Ripeness: Stage 0: 10 fruit. ..."), one after the other.
std::string AccessibleDescription(const TForm& Form);
