// Runs GoogleTest inside the program's application object.

#include "Application.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include "Win32Api.h"
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
#ifndef _WIN32
    // Headless unless a platform is asked for; test discovery runs us too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    Application.Initialize();
    Application.SetTitle("Zubba Kibu package");
    const int Result = RUN_ALL_TESTS();
    Application.Finalize();
#ifdef _WIN32
    // Under Wine on a loaded machine the process has been seen to hang in its
    // exit after every test had passed; the results are out, so it ends here.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(Result));
#endif
    return Result;
}
