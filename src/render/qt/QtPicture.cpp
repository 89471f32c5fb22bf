// Pictures in a QImage, encoded by Qt's PNG writer.

#include "QtCanvas.h"
#include "QtRender.h"
#include "RenderBackend.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard error's own descriptor while it is set aside: where a fatal
// message from Qt is still reported.
int RealStandardError = STDERR_FILENO;

// For as long as it lives, what libraries write straight to standard error
// (fontconfig's complaints about its configuration, say) goes to /dev/null:
// a command-line program's standard error is its user's, and holds its own
// words only. Where no descriptor is left for this, nothing is set aside.
class TStandardErrorAside {
public:
    TStandardErrorAside()
    {
        Saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (Saved_ < 0)
            return;
        const int Null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (Null < 0 || ::dup2(Null, STDERR_FILENO) < 0) {
            if (Null >= 0)
                ::close(Null);
            ::close(Saved_);
            Saved_ = -1;
            return;
        }
        ::close(Null);
        RealStandardError = Saved_;
    }
    ~TStandardErrorAside()
    {
        if (Saved_ < 0)
            return;
        ::dup2(Saved_, STDERR_FILENO);
        ::close(Saved_);
        RealStandardError = STDERR_FILENO;
    }
    TStandardErrorAside(const TStandardErrorAside&) = delete;
    TStandardErrorAside& operator=(const TStandardErrorAside&) = delete;

private:
    int Saved_ = -1;
};

// The application made for a picture, with standard error set aside while it runs.
struct TOwnApplication {
    std::unique_ptr<TStandardErrorAside> Aside; // outlives the application, whose end may still write
    std::unique_ptr<QGuiApplication> App;
};

class TQtPicture final : public render::Picture {
public:
    TQtPicture(TOwnApplication App, QImage Image, const TFont& Font)
        : App_(std::move(App)), Image_(std::move(Image))
    {
        Painter_.emplace(&Image_);
        Canvas_.Begin(*Painter_, QtFont(Font), Qt::black);
    }

    kibu::Canvas& Canvas() override { return Canvas_; }

    std::string EncodePng() override
    {
        if (Painter_) {
            Canvas_.End();
            Painter_.reset();
        }
        QBuffer Bytes;
        Bytes.open(QIODevice::WriteOnly);
        if (!Image_.save(&Bytes, "PNG"))
            throw std::runtime_error("Cannot encode the image as PNG");
        return Bytes.data().toStdString();
    }

private:
    TOwnApplication App_; // the one made for this picture, if any
    QImage Image_;
    std::optional<QPainter> Painter_;
    TQtCanvas Canvas_;
};

// The last warning's reason: the end of its text, after the last ": ".
char LastReason[256];

// Qt's diagnostics are for a program's developers. A program with no
// application of its own is a command-line one, whose standard error is its
// user's: there they would read as its own words. A fatal one ends the
// program, though, which then says in its own words why it stops: Qt's
// warning before it (a plugin that "cannot open: Too many open files") gives
// the reason.
void KeepQuiet(QtMsgType Type, const QMessageLogContext&, const QString& Text)
{
    if (Type != QtFatalMsg) {
        const QByteArray Line = Text.section(QLatin1Char('\n'), 0, 0).toLocal8Bit();
        const qsizetype Colon = Line.lastIndexOf(": ");
        if (Colon >= 0)
            qstrncpy(LastReason, Line.constData() + Colon + 2, sizeof LastReason);
        return;
    }
    std::string Message = "Cannot render the image: ";
    Message += LastReason[0] != '\0' ? LastReason : "the drawing library cannot start";
    Message += "\n";
    [[maybe_unused]] const ssize_t Written = ::write(RealStandardError, Message.data(), Message.size());
    // No temporary file exists yet, and Qt would abort: end as any error ends.
    ::_exit(1);
}

// Where the Debian package's font dependency puts the font the window names:
// drawn with it even where the font configuration finds no font at all.
constexpr char KnownFontFile[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Text in the picture that nobody can read is no picture.
void NeedReadableFont()
{
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        return;
    QFontDatabase::addApplicationFont(QString::fromLatin1(KnownFontFile));
    if (QFontDatabase::families().isEmpty())
        throw std::runtime_error("Cannot render the image: no font to draw its text with");
}

// Sets an environment variable, or removes it (no value), for as long as it lives.
class TemporaryVariable {
public:
    TemporaryVariable(const char* Name, const std::optional<QByteArray>& Value)
        : Name_(Name), Had_(qEnvironmentVariableIsSet(Name)), Old_(qgetenv(Name))
    {
        if (Value)
            qputenv(Name, *Value);
        else
            qunsetenv(Name);
    }
    ~TemporaryVariable()
    {
        if (Had_)
            qputenv(Name_, Old_);
        else
            qunsetenv(Name_);
    }
    TemporaryVariable(const TemporaryVariable&) = delete;
    TemporaryVariable& operator=(const TemporaryVariable&) = delete;

private:
    const char* Name_;
    bool Had_;
    QByteArray Old_;
};

// Text needs a GUI application; no display is needed, the drawing goes to an
// image only. None where the program has one already.
TOwnApplication NeedGuiApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return {};
    TOwnApplication Own;
    qInstallMessageHandler(KeepQuiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "kibu-info";
    static char* Argv[] = {Name, nullptr};
    // As it starts, Qt looks for a sandbox's mark in the user's runtime folder:
    // it makes the folder named where there is none, and where none is named,
    // or it is not a private folder, makes one in the temporary folder and
    // leaves it behind. A picture needs neither: with no runtime folder named
    // and no temporary folder to make one in, Qt does without.
    const TemporaryVariable Runtime("XDG_RUNTIME_DIR", std::nullopt);
    const TemporaryVariable Temporary("TMPDIR", "/dev/null");
    Own.App = std::make_unique<QGuiApplication>(Argc, Argv);
    // Only now: the font library starts with the first text, and the
    // descriptor kept aside is not one fewer for Qt's plugins.
    Own.Aside = std::make_unique<TStandardErrorAside>();
    NeedReadableFont();
    return Own;
}

} // namespace

namespace render {

std::unique_ptr<Picture> MakePicture(std::int32_t Width, std::int32_t Height, std::int32_t Scale,
                                     kibu::ColorValue Background, const TFont& Font)
{
    auto App = NeedGuiApplication();
    QImage Image(QSize(Width, Height) * Scale, QImage::Format_RGB32);
    if (Image.isNull())
        throw std::runtime_error(NoRoomForPicture(std::int64_t{Width} * Scale, std::int64_t{Height} * Scale));
    Image.setDevicePixelRatio(Scale);
    Image.fill(QtColor(Background));
    return std::make_unique<TQtPicture>(std::move(App), std::move(Image), Font);
}

} // namespace render
