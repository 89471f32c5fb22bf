/*
 * Owns the one main window and passes its life on to the backend: it is adopted and created,
 * shown, kept through the message loop, then destroyed. Terminate sets the flag that Run hands to
 * the loop. Call turns an exception from a handler into an error box.
 */
#include "Application.h"

#include "Backend.h"
#include "Dialogs.h"
#include "Form.h"

#include <stdexcept>

TApplication Application;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize()
{
    backend::Instance().Initialize();
}

void TApplication::Finalize()
{
    DestroyForm();
    backend::Instance().Finalize();
}

void TApplication::SetTitle(const std::string& Title)
{
    Title_ = Title;
    backend::Instance().ApplyApplicationTitle(Title_);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> Form)
{
    TForm* Created = Form.get();
    if (MainForm_)
        throw std::logic_error("the program has one window");
    MainForm_ = std::move(Form);
    // The backend knows the form before Create runs, so creation code already finds it in place as
    // the main window.
    backend::Instance().ApplyMainForm(Created);
    Created->Create();
}

void TApplication::ShowMainForm()
{
    if (MainForm_)
        MainForm_->Show();
}

void TApplication::Run()
{
    ShowMainForm();
    // A request made before the loop ends it at its first turn.
    if (Terminated_)
        backend::Instance().WakeLoop();
    backend::Instance().RunLoop(Terminated_);
    DestroyForm();
}

void TApplication::Terminate()
{
    Terminated_ = true;
    backend::Instance().WakeLoop();
}

void TApplication::Call(const std::function<void()>& Handler) noexcept
{
    try {
        Handler();
    } catch (const std::exception& Error) {
        ShowException(Error);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception& Error)
{
    try {
        // Call is noexcept, so an exception getting out of here would end the program.
        UserDialogs().ShowErrorBox(Title_, ErrorBoxText(Error.what()));
    } catch (...) {
        // Nothing is left to report with.
    }
}

void TApplication::DestroyMainForm()
{
    DestroyForm();
    // Left set, the flag would end the next Run at its first turn.
    Terminated_ = false;
}

void TApplication::DestroyForm()
{
    if (!MainForm_)
        return;
    // The backend is told first, while the form still exists, and only then is it destroyed.
    backend::Instance().ApplyMainForm(nullptr);
    MainForm_.reset();
}

std::string ErrorBoxText(const std::string& Message)
{
    // Compared unsigned, so bytes from 0x80 up count as above the full stop. "Done" becomes
    // "Done.", while "Done!" and "Done." stay as they are.
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.')
        return Message + '.';
    return Message;
}
