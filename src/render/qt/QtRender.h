#pragma once
// The conversions every Qt file of the program uses: colours, the font, texts.

#include "Font.h"
#include "Canvas.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

QColor QtColor(kibu::ColorValue Color);
kibu::ColorValue FromQColor(const QColor& Color);
// The font a TFont names, on this system: the design's sans serif is served by
// Liberation Sans, the nearest Debian ships.
QFont QtFont(const TFont& Font);
QString FromUtf8(const std::string& Text);
std::string ToUtf8(const QString& Text);
