// The floors the viewer's launch is measured against: a plain Qt window of the
// viewer's design size, and (with "controls") the same window holding the
// viewer's five controls in the viewer's font, laid out where the viewer puts
// them. Nothing else: no icon, no file, no gauge.
//   kibu_bare_qt [controls]

#include "QtRender.h"
#include "WindowDesign.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    QWidget Window;
    Window.setAutoFillBackground(true);
    Window.setWindowTitle(QStringLiteral("Zubba Kibu package - v2.00"));
    Window.resize(kibu::DesignClientWidth, kibu::DesignClientHeight);
    if (argc > 1 && std::strcmp(argv[1], "controls") == 0) {
        Window.setFont(QtFont(TFont{}));
        const auto AddLabel = [&](const char* Text, QRect Where, Qt::Alignment Align, bool Wrap) {
            auto* Label = new QLabel(QString::fromLatin1(Text), &Window);
            Label->setAlignment(Align | Qt::AlignTop);
            Label->setWordWrap(Wrap);
            Label->setGeometry(Where);
        };
        const auto AddBox = [&](const char* Text, QRect Where) {
            auto* Box = new QLineEdit(QString::fromLatin1(Text), &Window);
            Box->setReadOnly(true);
            Box->setGeometry(Where);
        };
        AddLabel("The number of Kibu fruit remaining is", {8, 296, 102, 26}, Qt::AlignRight, true);
        AddBox("66", {120, 300, 33, 21});
        AddLabel("The Kibu package has been open for", {158, 296, 107, 26}, Qt::AlignRight, true);
        AddBox("0", {274, 300, 33, 21});
        AddLabel("days", {312, 304, 22, 13}, Qt::AlignLeft, false);
    }
    Window.show();
    return QApplication::exec();
}
