#pragma once
// What the window suite (tests/window/) needs of a backend beyond the
// platform's own classes: acting on the window as the user and the window
// system do, and reading it as the system and assistive technology see it.
// Each backend's test folder supplies one (HeadlessDriver.cpp, QtDriver.cpp,
// Win32Driver.cpp, WebDriver.cpp), so a behaviour every backend promises is
// written once and run on each.

#include "Controls.h"
#include "Form.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kibu::test {

// Announcements to assistive technology about a picture area, from its making on.
class AccessibleEvents {
public:
    virtual ~AccessibleEvents() = default;
    // How many of each kind arrived since the last call; the count starts over.
    struct Counts {
        int Name = 0, Description = 0;
    };
    virtual Counts Take(TPictureArea& Area) = 0;
};

// A window's client area as the screen shows it: 0xRRGGBB pixels, row by
// row, in device pixels; named as QImage names them, so that it serves GaugePixel.
class WindowImage {
public:
    WindowImage() = default;
    WindowImage(int Width, int Height, double Ratio, std::vector<std::uint32_t> Pixels)
        : Width_(Width), Height_(Height), Ratio_(Ratio), Pixels_(std::move(Pixels))
    {
    }
    int width() const { return Width_; }
    int height() const { return Height_; }
    double devicePixelRatio() const { return Ratio_; }
    std::uint32_t pixel(int X, int Y) const
    {
        if (X < 0 || Y < 0 || X >= Width_ || Y >= Height_)
            throw std::out_of_range("a pixel outside the window");
        return Pixels_[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width_) + static_cast<std::size_t>(X)];
    }

private:
    int Width_ = 0, Height_ = 0;
    double Ratio_ = 1;
    std::vector<std::uint32_t> Pixels_;
};

// Rules of the window a backend may be unable to keep; its contract says which.
enum class WindowRule {
    // Tab goes round the window's boxes and never leaves the window.
    TabStaysInTheWindow,
};

class WindowDriver {
public:
    virtual ~WindowDriver() = default;

    // Shows the form as the program does and makes it the active window.
    virtual void ShowAndActivate(TForm& Form) = 0;
    // The user resizes the client area; the window's events have run on return.
    virtual void Resize(TForm& Form, int Width, int Height) = 0;
    // The least client size the user can drag the window to: the form's
    // least outer size less the window system's frame.
    virtual TSize MinimumClientSize(TForm& Form) = 0;

    // The user selects a box's whole text, types into the focused box, presses
    // the left button at a point of a box, or presses Tab (Shift+Tab).
    virtual void SelectAll(TEdit& Box) = 0;
    virtual void Type(TEdit& Box, const std::string& Text) = 0;
    virtual void Click(TEdit& Box, TPoint At) = 0;
    virtual void PressTab(TForm& Form, bool Backwards) = 0;

    // Where the window system has the control, in client coordinates.
    virtual TRect SystemBounds(TControl& Control) = 0;
    virtual TPoint ClientToScreen(TForm& Form, TPoint Client) = 0;

    // A picture area or a box as assistive technology reads it; bounds on the screen.
    virtual std::string AccessibleName(TControl& Control) = 0;
    virtual std::string AccessibleDescription(TPictureArea& Area) = 0;
    virtual std::string AccessibleValue(TEdit& Box) = 0;
    virtual TRect AccessibleBounds(TPictureArea& Area) = 0;
    // Starts listening; the events arrive while the object lives.
    virtual std::unique_ptr<AccessibleEvents> ListenToAccessibleEvents() = 0;

    // The client area as the screen shows it once the window system has
    // painted what is due.
    virtual WindowImage Grab(TForm& Form) = 0;

    // Why this backend cannot keep Rule; empty: it keeps it. A test of the
    // rule is skipped with this reason there.
    virtual std::string CannotKeep(WindowRule) { return {}; }
};

// The backend's driver.
WindowDriver& Driver();

} // namespace kibu::test
