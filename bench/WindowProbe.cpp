// Shows one window, the viewer's or a bare Qt window of its size, waits for its
// first frame and prints the process's peak resident memory in KiB.
//   kibu_window_probe viewer|bare|label   (the viewer loads DIVODODA.DAT from the current folder;
//   label is the bare window with one line of text)

#include "FirstFrame.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* Mode = argc > 1 ? argv[1] : "bare";
    Application.Initialize();
    Application.SetTitle("Zubba Kibu package");
    if (std::strcmp(Mode, "viewer") == 0)
        kibu::bench::ViewerFirstFrame();
    else
        kibu::bench::BareFirstFrame(std::strcmp(Mode, "label") == 0);
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    std::printf("%ld\n", Usage.ru_maxrss);
    Application.Finalize();
    return 0;
}
