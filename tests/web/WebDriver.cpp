// The window suite's driver in a browser. A page can only make untrusted
// events, which browsers do not act on (no Tab moves the focus, no typing
// reaches a box): what the user does comes from the browser's automation,
// outside the page, through the function window_suite.mjs puts into the page
// (kibuHost). What the window system would tell is read from the page's
// elements; what assistive technology reads, from the browser's accessibility
// tree, again through the runner.

#include "Application.h"
#include "WebBackend.h"
#include "WindowDriver.h"

#include <emscripten.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// clang-format off
// Asks the runner for Request (JSON); its answer is kept for KibuHostAnswer*.
EM_ASYNC_JS(int, KibuHost, (const char* Request), {
    const answer = await window.kibuHost(JSON.parse(UTF8ToString(Request)));
    Module.kibuHostAnswer = String(answer ?? "");
    return lengthBytesUTF8(Module.kibuHostAnswer);
});
EM_JS(void, KibuHostAnswer, (char* To, int Size), { stringToUTF8(Module.kibuHostAnswer, To, Size); });
// Resolves after the page has laid out and painted twice: resize observers
// and the like have reported by then.
EM_ASYNC_JS(void, KibuFrames, (int Count), {
    for (let i = 0; i < Count; ++i)
        await new Promise(function (resolve) { requestAnimationFrame(function () { resolve(); }); });
});
EM_JS(int, KibuRect, (int Element, int Part), {
    const r = Module.kibuElements[Element].getBoundingClientRect();
    return Math.round([r.left, r.top, r.width, r.height][Part]);
});
EM_JS(int, KibuViewport, (int Part), { return [innerWidth, innerHeight][Part]; });
EM_JS(int, KibuMinimum, (int Element, int Part), {
    const style = getComputedStyle(Module.kibuElements[Element]);
    return parseInt(Part === 0 ? style.minWidth : style.minHeight, 10) || 0;
});
EM_JS(void, KibuSelectAll, (int Element), { Module.kibuElements[Element].select(); });
EM_JS(void, KibuFocus, (int Element), { Module.kibuElements[Element].focus(); });
EM_JS(int, KibuFaceOf, (int Form), { return Module.kibuPage.face(Form); });
EM_JS(int, KibuCanvasSize, (int Face, int Part), {
    const canvas = Module.kibuElements[Face];
    return Part === 0 ? canvas.width : canvas.height;
});
// The canvas's pixels as 0xRRGGBB, row by row, into To.
EM_JS(void, KibuCanvasPixels, (int Face, std::uint32_t* To), {
    const canvas = Module.kibuElements[Face];
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const out = HEAPU32.subarray(To >> 2, (To >> 2) + canvas.width * canvas.height);
    for (let i = 0; i < out.length; ++i)
        out[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
});
// Changes to the name and the description of picture areas, from now on.
EM_JS(int, KibuListen, (), {
    const log = { records: [], observer: null };
    log.observer = new MutationObserver(function (records) { log.records.push(...records); });
    log.observer.observe(document.body, { subtree: true, childList: true, characterData: true,
                                          attributes: true, attributeFilter: ['aria-label'] });
    Module.kibuListeners = Module.kibuListeners || [null];
    Module.kibuListeners.push(log);
    return Module.kibuListeners.length - 1;
});
EM_JS(void, KibuStopListening, (int Log), {
    Module.kibuListeners[Log].observer.disconnect();
    Module.kibuListeners[Log] = null;
});
// How many changes of Kind (0: name, 1: description) of the area arrived; the count starts over.
EM_JS(int, KibuTakeChanges, (int Log, int Area, int Kind), {
    const log = Module.kibuListeners[Log];
    log.records.push(...log.observer.takeRecords());
    const area = Module.kibuElements[Area];
    const description = document.getElementById(area.getAttribute('aria-describedby'));
    const mine = log.records.filter(function (r) {
        return Kind === 0 ? r.target === area && r.attributeName === 'aria-label'
                          : r.type !== 'attributes' && (r.target === description || description.contains(r.target));
    });
    log.records = log.records.filter(function (r) { return mine.indexOf(r) < 0; });
    return mine.length;
});
// clang-format on

namespace kibu::test {

namespace {

std::string Host(const std::string& Request)
{
    std::string Answer(static_cast<std::size_t>(KibuHost(Request.c_str())), '\0');
    Answer.push_back('\0');
    KibuHostAnswer(Answer.data(), static_cast<int>(Answer.size()));
    Answer.pop_back();
    return Answer;
}

std::string Quoted(const std::string& Text)
{
    std::string Out = "\"";
    for (const char C : Text) {
        if (C == '"' || C == '\\')
            Out += '\\';
        Out += C;
    }
    return Out + '"';
}

// What the page has posted, dispatched as the loop would; after the page has
// had its frames to report what changed.
void Settle()
{
    KibuFrames(2);
    WebProcessPendingMessages();
}

int ElementOf(TControl& Control)
{
    if (auto* Box = dynamic_cast<TEdit*>(&Control))
        return WebEdit(*Box).Element();
    if (auto* Label = dynamic_cast<TLabel*>(&Control))
        return WebLabel(*Label).Element();
    if (auto* Area = dynamic_cast<TPictureArea*>(&Control))
        return WebPictureArea(*Area).Element();
    return 0;
}

int Face(TForm& Form)
{
    return KibuFaceOf(WebForm(Form).Element());
}

TRect Rect(int Element)
{
    return kibu::Bounds(KibuRect(Element, 0), KibuRect(Element, 1), KibuRect(Element, 2), KibuRect(Element, 3));
}

// One of the texts the browser's accessibility tree gives the control's element.
std::string Accessible(TControl& Control, const char* What)
{
    return Host(std::string("{\"do\": \"accessible\", \"element\": ") + std::to_string(ElementOf(Control)) +
                ", \"what\": \"" + What + "\"}");
}

class WebAccessibleEvents final : public AccessibleEvents {
public:
    WebAccessibleEvents() : Log_(KibuListen()) {}
    ~WebAccessibleEvents() override { KibuStopListening(Log_); }
    WebAccessibleEvents(const WebAccessibleEvents&) = delete;
    WebAccessibleEvents& operator=(const WebAccessibleEvents&) = delete;

    // Assistive technology learns of a new name or description from the
    // change to the element that carries it: the count of those changes.
    Counts Take(TPictureArea& Area) override
    {
        const int Element = WebPictureArea(Area).Element();
        return {KibuTakeChanges(Log_, Element, 0), KibuTakeChanges(Log_, Element, 1)};
    }

private:
    int Log_;
};

class WebDriver final : public WindowDriver {
public:
    // The form takes the browser window's size when shown: the browser window
    // is made the size that gives the form the client size it had before,
    // as a desktop window opens at its own.
    void ShowAndActivate(TForm& Form) override
    {
        const int Width = Form.ClientWidth(), Height = Form.ClientHeight();
        Application.ShowMainForm();
        Host(R"({"do": "activate"})");
        Settle();
        EXPECT_TRUE(Form.Visible());
        if (Width > 0 && Height > 0)
            Resize(Form, Width, Height);
    }

    // The browser window's inner size less the page around the face is its
    // frame; measured anew while the face is not at the size asked for (a
    // face kept at its least size has scroll bars around it, say).
    void Resize(TForm& Form, int Width, int Height) override
    {
        TRect Now = Rect(Face(Form));
        for (int Attempt = 0; Attempt < 4; ++Attempt) {
            const int FrameWidth = KibuViewport(0) - Now.Width(), FrameHeight = KibuViewport(1) - Now.Height();
            Host("{\"do\": \"resize\", \"width\": " + std::to_string(std::max(Width + FrameWidth, 1)) +
                 ", \"height\": " + std::to_string(std::max(Height + FrameHeight, 1)) + "}");
            // The page lays itself out for the new size at its next frames.
            for (int Frame = 0; Frame < 10; ++Frame) {
                Settle();
                if (Form.ClientWidth() == Width && Form.ClientHeight() == Height)
                    return;
            }
            Now = Rect(Face(Form));
        }
        ADD_FAILURE() << "asked for " << Width << "x" << Height << ": the viewport is " << KibuViewport(0) << "x"
                      << KibuViewport(1) << ", the face " << Now.Width() << "x" << Now.Height();
    }

    TSize MinimumClientSize(TForm& Form) override
    {
        const int Element = WebForm(Form).Element();
        return {KibuMinimum(Element, 0), KibuMinimum(Element, 1)};
    }

    void SelectAll(TEdit& Box) override { KibuSelectAll(WebEdit(Box).Element()); }

    void Type(TEdit& Box, const std::string& Text) override
    {
        KibuFocus(WebEdit(Box).Element());
        Host("{\"do\": \"type\", \"text\": " + Quoted(Text) + "}");
        Settle();
    }

    void Click(TEdit& Box, TPoint At) override
    {
        const TRect B = Rect(WebEdit(Box).Element());
        Host("{\"do\": \"click\", \"x\": " + std::to_string(B.Left + At.X) + ", \"y\": " + std::to_string(B.Top + At.Y) +
             "}");
        Settle();
    }

    void PressTab(TForm&, bool Backwards) override
    {
        Host(std::string("{\"do\": \"tab\", \"backwards\": ") + (Backwards ? "true" : "false") + "}");
        Settle();
    }

    // Where the page has put the control, from the face's corner.
    TRect SystemBounds(TControl& Control) override
    {
        const TRect Client = Rect(Face(Control.Owner()));
        const TRect Shown = Rect(ElementOf(Control));
        return kibu::Bounds(Shown.Left - Client.Left, Shown.Top - Client.Top, Shown.Width(), Shown.Height());
    }

    // A page's "screen" is the browser window's viewport.
    TPoint ClientToScreen(TForm& Form, TPoint Client) override
    {
        const TRect Shown = Rect(KibuFaceOf(WebForm(Form).Element()));
        return {Shown.Left + Client.X, Shown.Top + Client.Y};
    }

    std::string AccessibleName(TControl& Control) override { return Accessible(Control, "name"); }
    std::string AccessibleDescription(TPictureArea& Area) override { return Accessible(Area, "description"); }
    std::string AccessibleValue(TEdit& Box) override { return Accessible(Box, "value"); }

    TRect AccessibleBounds(TPictureArea& Area) override
    {
        const std::string Box = Accessible(Area, "bounds");
        int Left = 0, Top = 0, Width = 0, Height = 0;
        if (std::sscanf(Box.c_str(), "%d %d %d %d", &Left, &Top, &Width, &Height) != 4)
            ADD_FAILURE() << "no bounds: " << Box;
        return kibu::Bounds(Left, Top, Width, Height);
    }

    std::unique_ptr<AccessibleEvents> ListenToAccessibleEvents() override
    {
        return std::make_unique<WebAccessibleEvents>();
    }

    // The face's canvas once the paints that are due have been made: its
    // device pixels, as many per pixel of the form as it has.
    WindowImage Grab(TForm& Form) override
    {
        Settle();
        const int Canvas = Face(Form);
        const int Width = KibuCanvasSize(Canvas, 0), Height = KibuCanvasSize(Canvas, 1);
        std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
        KibuCanvasPixels(Canvas, Pixels.data());
        const double Ratio = Form.ClientWidth() > 0 ? static_cast<double>(Width) / Form.ClientWidth() : 1;
        return WindowImage(Width, Height, Ratio, std::move(Pixels));
    }

    std::string CannotKeep(WindowRule Rule) override
    {
        switch (Rule) {
        case WindowRule::TabStaysInTheWindow:
            return "in a page Tab goes on from the last box to the browser's own controls, so that keyboard users "
                   "are not held in the viewer";
        }
        return {};
    }
};

} // namespace

WindowDriver& Driver()
{
    static WebDriver Web;
    return Web;
}

} // namespace kibu::test
