// Images drawn with the window's canvas: QImage, saved by Qt's PNG writer.

#include "ImageRender.h"
#include "QtBackend.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <stdexcept>

void RenderPng(std::int32_t Width, std::int32_t Height, std::int32_t Scale, kibu::ColorValue Background,
               const std::function<void(kibu::Canvas&)>& Draw, const std::string& FileName)
{
    // Text needs a GUI application; no display is needed, the drawing goes to an image only.
    std::unique_ptr<QGuiApplication> App;
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int Argc = 1;
        static char Name[] = "kibu-info";
        static char* Argv[] = {Name, nullptr};
        App = std::make_unique<QGuiApplication>(Argc, Argv);
    }
    QImage Image(QSize(Width, Height) * Scale, QImage::Format_RGB32);
    if (Image.isNull())
        throw std::runtime_error("Not enough memory for a " + std::to_string(std::int64_t{Width} * Scale) + "x" +
                                 std::to_string(std::int64_t{Height} * Scale) + " image");
    Image.setDevicePixelRatio(Scale);
    Image.fill(QtColor(Background));
    {
        QPainter Painter(&Image);
        TQtCanvas Canvas;
        Canvas.Begin(Painter, QtFont(TFont{}), Qt::black);
        Draw(Canvas);
        Canvas.End();
    }
    if (!Image.save(FromUtf8(FileName), "PNG"))
        throw std::runtime_error("Cannot write image \"" + FileName + "\"");
}
