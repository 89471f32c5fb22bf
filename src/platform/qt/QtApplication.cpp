// The Qt backend as a whole: the toolkit's application object, its loop, the
// system's colours and dialogs, and the windows of the platform's classes.

#include "QtBackend.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>

#include <memory>

namespace {

// The toolkit sees a command line of the program's name alone: none of Qt's
// own options (-qwindowtitle, -stylesheet, ...) can reach it.
int QtArgc = 1;
char QtProgramName[] = "rizaverur";
char* QtArgv[] = {QtProgramName, nullptr};

QString Title;
const bool* LoopTerminated = nullptr;

QtMessageHandler PassOn = nullptr;

// Every message but Qt's word about the runtime folder it did not make.
void DropRuntimeFolderNews(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    if (Text.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    if (PassOn != nullptr)
        PassOn(Type, Context, Text);
}

class TQtBackend final : public backend::Backend {
public:
    void Initialize() override
    {
        if (QApplication::instance() == nullptr) {
            StartNoSessionBus();
            if (QtWouldMakeRuntimeFolder()) {
                // As it starts, Qt looks for a sandbox's mark in the runtime
                // folder, and with none named makes one in the temporary
                // folder, saying so. With no temporary folder to make it in,
                // it does without; what it says of it is no news to the user.
                const QByteArray Temporary = qgetenv("TMPDIR");
                const bool HadTemporary = qEnvironmentVariableIsSet("TMPDIR");
                qputenv("TMPDIR", "/dev/null");
                PassOn = qInstallMessageHandler(DropRuntimeFolderNews);
                Qt_ = std::make_unique<QApplication>(QtArgc, QtArgv);
                qInstallMessageHandler(PassOn);
                if (HadTemporary)
                    qputenv("TMPDIR", Temporary);
                else
                    qunsetenv("TMPDIR");
            } else {
                Qt_ = std::make_unique<QApplication>(QtArgc, QtArgv);
            }
            JoinDisplaysSessionBus();
        }
        // The Wayland app_id: the compositor matches the window to the desktop
        // entry, its name and its icon by it.
        QGuiApplication::setDesktopFileName(QStringLiteral(KIBU_APP_ID));
        InstallAccessibleRoles();
        HandInQtColors();
        // The program's icon, by the name its resources give it; every window shows it.
        // Read as the PNGs they are: left to guess, Qt loads and asks every image
        // format plugin first.
        QIcon Icon;
        for (const char* Size : {"16", "32", "48"}) {
            const QString Name = QStringLiteral(":/MAINICON/%1.png").arg(QLatin1String(Size));
            if (!QFile::exists(Name))
                continue; // a program built without the resources, as the tests are
            QImageReader Reader(Name, "png");
            Reader.setAutoDetectImageFormat(false);
            const QImage Image = Reader.read();
            if (!Image.isNull())
                Icon.addPixmap(QPixmap::fromImage(Image));
        }
        if (!Icon.availableSizes().isEmpty())
            QApplication::setWindowIcon(Icon);
    }

    void Finalize() override { Qt_.reset(); }

    // Shown as the icon text of windows made from here on.
    void ApplyApplicationTitle(const std::string& Text) override { Title = FromUtf8(Text); }

    void RunLoop(const bool& Terminated) override
    {
        LoopTerminated = &Terminated;
        QApplication::exec();
        LoopTerminated = nullptr;
    }

    void WakeLoop() override
    {
        // Queued, so the loop ends when it takes the request, not before.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (LoopTerminated != nullptr && *LoopTerminated)
                    QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }

    TUserDialogs& SystemDialogs() override { return QtDialogs(); }

    std::unique_ptr<backend::FormPeer> CreateFormPeer(TForm& Form, const char* ClassName) override
    {
        auto Peer = std::make_unique<TQtForm>(Form);
        Peer->setObjectName(QString::fromLatin1(ClassName));
        return Peer;
    }

    std::unique_ptr<backend::LabelPeer> CreateLabelPeer(TLabel& Label) override
    {
        return std::make_unique<TQtLabel>(Label);
    }

    std::unique_ptr<backend::EditPeer> CreateEditPeer(TEdit& Edit) override { return std::make_unique<TQtEdit>(Edit); }

    std::unique_ptr<backend::PictureAreaPeer> CreatePictureAreaPeer(TPictureArea& Area) override
    {
        return std::make_unique<TQtPictureArea>(Area);
    }

private:
    std::unique_ptr<QApplication> Qt_;
};

} // namespace

const QString& QtApplicationTitle()
{
    return Title;
}

void HandInQtColors()
{
    const QPalette Colors = QApplication::palette();
    backend::SystemEvents::ColorsChanged({FromQColor(Colors.color(QPalette::Base)),
                                          FromQColor(Colors.color(QPalette::WindowText)),
                                          FromQColor(Colors.color(QPalette::Window))});
}

backend::Backend& backend::Instance()
{
    static TQtBackend Qt;
    return Qt;
}
