#pragma once
// The application object: owns the main window, runs the message loop, and is
// the one place where an error escaping a handler is caught and reported.

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QApplication;
class TForm;

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Creates the Qt application; argc and argv must outlive it, so Finalize
    // is called before main returns.
    void Initialize(int& argc, char** argv);
    // Destroys the windows and the Qt application.
    void Finalize();

    const QString& Title() const { return Title_; }
    void SetTitle(const QString& Title) { Title_ = Title; }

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
    // The part of Run before the loop: show handler, centring, showing.
    void ShowMainForm();

    // Asks the message loop to end; takes effect when the loop fetches the
    // request, also when it is asked before the loop runs.
    void Terminate();
    bool Terminated() const { return Terminated_; }

    // Runs a handler; an error leaving it is reported in the standard error box
    // and the program goes on. No exception crosses Qt's event loop.
    void Call(const std::function<void()>& Handler) noexcept;
    void ShowException(const std::exception& Error);

    // Destroys the main window and forgets a termination request: a new run.
    void DestroyMainForm();

private:
    void AdoptForm(std::unique_ptr<TForm> Form);

    std::unique_ptr<QApplication> Qt_;
    std::unique_ptr<TForm> MainForm_;
    QString Title_;
    bool Terminated_ = false;
    bool Running_ = false;
};

extern TApplication Application;

// The error box text: the message with a full stop added when its last
// character sorts after the full stop.
QString ErrorBoxText(const QString& Message);
