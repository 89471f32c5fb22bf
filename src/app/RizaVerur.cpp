// The viewer's entry: no command line, no settings; the window does the rest.

#include "Application.h"
#include "RizaVerurMain.h"

int main()
{
    Application.Initialize();
    Application.SetTitle("Zubba Kibu package");
    Application.CreateForm(frmMain);
    Application.Run();
    Application.Finalize();
    return 0;
}
