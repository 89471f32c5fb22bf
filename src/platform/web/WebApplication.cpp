// The browser backend as a whole: the page's loop, the application title, the
// system's colours and dialogs, and the elements of the platform's classes.

#include "WebBackend.h"

#include <emscripten.h>

#include <memory>

// clang-format off
EM_ASYNC_JS(int, KibuNextMessage, (), { return await Module.kibuPage.next(); });
EM_JS(int, KibuPendingMessage, (), { return Module.kibuPage.poll(); });
EM_JS(int, KibuMessageForm, (), { return Module.kibuPage.messageForm(); });
EM_JS(int, KibuMessageParam, (), { return Module.kibuPage.messageParam(); });
EM_JS(void, KibuWake, (), { Module.kibuPage.wake(); });
EM_JS(void, KibuApplicationTitle, (const char* Text), { Module.kibuPage.title(UTF8ToString(Text)); });
EM_JS(void, KibuClosed, (const char* Title), { Module.kibuPage.closed(UTF8ToString(Title)); });
EM_JS(int, KibuSystemColor, (int Index), { return Module.kibuPage.systemColor(Index); });
EM_JS(void, KibuWatchColors, (), { Module.kibuPage.watchColors(); });
// The rest of the program's work in a later task: the page answers and paints in between.
EM_ASYNC_JS(void, KibuYield, (), { await Module.kibuPage.pause(); });
EM_JS(int, KibuYieldDue, (), { return Module.kibuPage.due(); });
// clang-format on

namespace {

// Building a form is a run of small pieces of work, one per control: between
// two of them the page gets its turn once the present task has run long.
void YieldIfDue()
{
    if (KibuYieldDue())
        KibuYield();
}

// What WebPage.js posts.
enum class Message { None = 0, Resized = 1, Paint = 2, Wake = 3, Key = 4, Colors = 5 };

// The page's colours for the system colours, as it shows them now.
void HandInColors()
{
    const auto Plain = [](TColor Color) {
        return static_cast<kibu::ColorValue>(KibuSystemColor(SystemColorIndex(Color)));
    };
    backend::SystemEvents::ColorsChanged({Plain(clWindow), Plain(clWindowText), Plain(clBtnFace)});
}

void Dispatch(Message Kind)
{
    TWebForm* Form = TWebForm::Find(KibuMessageForm());
    const int Param = KibuMessageParam();
    switch (Kind) {
    case Message::Resized:
        if (Form != nullptr)
            Form->PageResized();
        break;
    case Message::Paint:
        if (Form != nullptr)
            Form->PagePaint();
        break;
    case Message::Key:
        if (Form != nullptr)
            Form->PageKey(static_cast<std::uint16_t>(Param & 0xFFFF), static_cast<TShiftState>(Param >> 16));
        break;
    case Message::Colors:
        HandInColors();
        break;
    case Message::Wake:
    case Message::None:
        break;
    }
}

class TWebBackend final : public backend::Backend {
public:
    // The start, from the page's first look to the open dialog, is cut into
    // short tasks (here, while the form is built, once it is built, and
    // before the dialog): as one task it held the page, input and paint
    // included, for a tenth of a second on a phone.
    void Initialize() override
    {
        HandInColors();
        KibuWatchColors();
        KibuYield();
    }

    void ApplyMainForm(TForm* Form) override
    {
        if (Form != nullptr)
            KibuYield();
    }

    void Finalize() override
    {
        // The page outlives the program: it says the viewer has closed.
        KibuClosed(Title_.c_str());
    }

    // The page's title until a window's caption takes its place.
    void ApplyApplicationTitle(const std::string& Title) override
    {
        Title_ = Title;
        KibuApplicationTitle(Title_.c_str());
    }

    void RunLoop(const bool& Terminated) override
    {
        // Everything the program does after its start runs here, one message
        // at a time, as it does in a desktop loop: the page's events only post.
        for (;;) {
            const auto Kind = static_cast<Message>(KibuNextMessage());
            if (Terminated)
                return;
            Dispatch(Kind);
        }
    }

    void WakeLoop() override { KibuWake(); }

    TUserDialogs& SystemDialogs() override { return WebDialogs(); }

    std::unique_ptr<backend::FormPeer> CreateFormPeer(TForm& Form, const char*) override
    {
        auto Peer = std::make_unique<TWebForm>(Form);
        YieldIfDue();
        return Peer;
    }

    std::unique_ptr<backend::LabelPeer> CreateLabelPeer(TLabel& Label) override
    {
        YieldIfDue();
        return std::make_unique<TWebLabel>(Label);
    }

    std::unique_ptr<backend::EditPeer> CreateEditPeer(TEdit& Edit) override
    {
        YieldIfDue();
        return std::make_unique<TWebEdit>(Edit);
    }

    std::unique_ptr<backend::PictureAreaPeer> CreatePictureAreaPeer(TPictureArea& Area) override
    {
        YieldIfDue();
        return std::make_unique<TWebPictureArea>(Area);
    }

private:
    std::string Title_;
};

} // namespace

void WebProcessPendingMessages()
{
    for (auto Kind = static_cast<Message>(KibuPendingMessage()); Kind != Message::None;
         Kind = static_cast<Message>(KibuPendingMessage()))
        Dispatch(Kind);
}

backend::Backend& backend::Instance()
{
    static TWebBackend Web;
    return Web;
}
