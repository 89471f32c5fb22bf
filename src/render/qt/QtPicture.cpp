// Pictures in a QImage, encoded by Qt's PNG writer.

#include "QtCanvas.h"
#include "QtRender.h"
#include "RenderBackend.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

class TQtPicture final : public render::Picture {
public:
    TQtPicture(std::unique_ptr<QGuiApplication> App, QImage Image, const TFont& Font)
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
    std::unique_ptr<QGuiApplication> App_; // the one made for this picture, if any
    QImage Image_;
    std::optional<QPainter> Painter_;
    TQtCanvas Canvas_;
};

// Qt's diagnostics are for a program's developers. A program with no
// application of its own is a command-line one, whose standard error is its
// user's: there they would read as its own words.
void KeepQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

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
// image only. Null where the program has one already.
std::unique_ptr<QGuiApplication> NeedGuiApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return nullptr;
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
    return std::make_unique<QGuiApplication>(Argc, Argv);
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
