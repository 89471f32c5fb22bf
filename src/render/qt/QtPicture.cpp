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

// Text needs a GUI application; no display is needed, the drawing goes to an
// image only. Null where the program has one already.
std::unique_ptr<QGuiApplication> NeedGuiApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "kibu-info";
    static char* Argv[] = {Name, nullptr};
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
