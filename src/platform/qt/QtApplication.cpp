// The Qt backend's application: the toolkit's application object, its loop,
// and the conversions every Qt file of the backend uses.

#include "Application.h"
#include "Backend.h"
#include "Form.h"
#include "QtBackend.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>

#include <memory>

namespace {

std::unique_ptr<QApplication> Qt_;

// The toolkit sees a command line of the program's name alone: none of Qt's
// own options (-qwindowtitle, -stylesheet, ...) can reach it.
int QtArgc = 1;
char QtProgramName[] = "rizaverur";
char* QtArgv[] = {QtProgramName, nullptr};

} // namespace

namespace backend {

void Initialize()
{
    if (QApplication::instance() == nullptr)
        Qt_ = std::make_unique<QApplication>(QtArgc, QtArgv);
    InstallAccessibleRoles();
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

void Finalize()
{
    Qt_.reset();
}

void SetApplicationTitle(const std::string& Title)
{
    if (TForm* Main = Application.MainForm())
        QtWidget(*Main)->setWindowIconText(FromUtf8(Title));
}

void RunLoop()
{
    QApplication::exec();
}

void WakeLoop()
{
    // Queued, so the loop ends when it takes the request, not before.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (Application.Terminated())
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

} // namespace backend

kibu::ColorValue ColorToRGB(TColor Color)
{
    if ((Color & 0xFF000000) == 0)
        return Color;
    const QPalette Colors = QApplication::palette();
    switch (Color) {
    case clBtnFace:
        return FromQColor(Colors.color(QPalette::Window));
    case clWindowText:
        return FromQColor(Colors.color(QPalette::WindowText));
    default:
        return FromQColor(Colors.color(QPalette::Base));
    }
}

QColor QtColor(kibu::ColorValue Color)
{
    return QColor(static_cast<int>(Color & 0xFF), static_cast<int>(Color >> 8 & 0xFF),
                  static_cast<int>(Color >> 16 & 0xFF));
}

kibu::ColorValue FromQColor(const QColor& Color)
{
    return kibu::RGBValue(Color.red(), Color.green(), Color.blue());
}

QFont QtFont(const TFont& Font)
{
    QFont Face(Font.Name == "MS Sans Serif" ? QStringLiteral("Liberation Sans") : FromUtf8(Font.Name));
    Face.setStyleHint(QFont::SansSerif);
    Face.setPointSize(Font.Size());
    return Face;
}

QString FromUtf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

std::string ToUtf8(const QString& Text)
{
    return Text.toUtf8().toStdString();
}
