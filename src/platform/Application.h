#pragma once
// The application object: owns the main window, runs the message loop, and is
// the one place where an error escaping a handler is caught and reported.

#include <exception>
#include <functional>
#include <memory>
#include <string>

class TForm;

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Sets up the window system. The program takes no command line: nothing
    // of the process's arguments reaches the toolkit.
    void Initialize();
    // Destroys the windows and lets go of the window system.
    void Finalize();

    const std::string& Title() const { return Title_; }
    // The text of the taskbar entry and the caption of the error box.
    void SetTitle(const std::string& Title);

    // Creates the form, which becomes the main window if it is the first, and
    // runs its creation handler.
    template <class Form>
    void CreateForm(Form*& Reference)
    {
        auto Created = std::make_unique<Form>();
        Reference = Created.get();
        AdoptForm(std::move(Created));
    }

    TForm* MainForm() const { return MainForm_.get(); }

    // Shows the main window (its show handler first) and runs the message loop
    // until termination is requested or the window is closed.
    void Run();
    // The part of Run before the loop: show handler, placing, showing.
    void ShowMainForm();

    // Asks the message loop to end; takes effect when the loop fetches the
    // request, also when it is asked before the loop runs.
    void Terminate();
    bool Terminated() const { return Terminated_; }

    // Runs a handler; an error leaving it is reported in the standard error box
    // and the program goes on. No exception crosses the window system's loop.
    void Call(const std::function<void()>& Handler) noexcept;
    void ShowException(const std::exception& Error);

    // Destroys the main window and forgets a termination request: a new run.
    void DestroyMainForm();

private:
    void AdoptForm(std::unique_ptr<TForm> Form);
    void DestroyForm();

    std::unique_ptr<TForm> MainForm_;
    std::string Title_;
    bool Terminated_ = false;
};

extern TApplication Application;

// The error box text: the message with a full stop added when its last
// character sorts after the full stop.
std::string ErrorBoxText(const std::string& Message);
