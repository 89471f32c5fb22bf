#include "QtRender.h"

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
