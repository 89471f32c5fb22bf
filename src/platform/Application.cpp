#include "Application.h"

#include "Form.h"
#include "UserDialogs.h"

#include <QApplication>
#include <QIcon>

TApplication Application;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize(int& argc, char** argv)
{
    if (QApplication::instance() == nullptr)
        Qt_ = std::make_unique<QApplication>(argc, argv);
    // The program's icon, by the name its resources give it; every window shows it.
    QIcon Icon;
    for (const char* Size : {"16", "32", "48"})
        Icon.addFile(QStringLiteral(":/MAINICON/%1.png").arg(QLatin1String(Size)));
    if (!Icon.availableSizes().isEmpty())
        QApplication::setWindowIcon(Icon);
}

void TApplication::Finalize()
{
    MainForm_.reset();
    Qt_.reset();
}

void TApplication::AdoptForm(std::unique_ptr<TForm> Form)
{
    TForm* Created = Form.get();
    if (!MainForm_)
        MainForm_ = std::move(Form);
    else
        Form.release()->setParent(MainForm_.get(), Qt::Window); // owned by the main window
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
    Running_ = true;
    QApplication::exec();
    Running_ = false;
    MainForm_.reset();
}

void TApplication::Terminate()
{
    Terminated_ = true;
    // Posted, so the loop ends when it takes the request, not before.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            if (Running_ && Terminated_)
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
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
        UserDialogs().ShowErrorBox(Title_, ErrorBoxText(QString::fromUtf8(Error.what())));
    } catch (...) {
        // Nothing is left to report with.
    }
}

void TApplication::DestroyMainForm()
{
    MainForm_.reset();
    Terminated_ = false;
}

QString ErrorBoxText(const QString& Message)
{
    if (!Message.isEmpty() && Message.back() > QLatin1Char('.'))
        return Message + QLatin1Char('.');
    return Message;
}
