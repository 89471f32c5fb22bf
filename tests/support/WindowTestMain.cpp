// Runs GoogleTest inside the program's application object.

#include "AccessViolations.h"
#include "Application.h"
#include "TestProgramEnd.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
    kibu::test::UnbufferedOutput();
    kibu::test::AccessViolations::Watch();
#else
    // Headless unless a platform is asked for; test discovery runs us too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    Application.Initialize();
    Application.SetTitle("Zubba Kibu package");
    const int Result = RUN_ALL_TESTS();
    Application.Finalize();
    return kibu::test::EndTestProgram(Result);
}
