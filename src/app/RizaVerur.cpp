// The viewer's entry: no command line, no settings; the window does the rest.

#include "Application.h"
#include "RizaVerurMain.h"
#include "Version.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    Application.Initialize(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rizaverur"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
    // Lets the desktop match the window to its desktop file and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zubbakibu.rizaverur"));
    Application.SetTitle(QStringLiteral("Zubba Kibu package"));
    Application.CreateForm(frmMain);
    Application.Run();
    Application.Finalize();
    return 0;
}
