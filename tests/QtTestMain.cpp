// Runs GoogleTest inside the program's application object.

#include "Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Headless unless a platform is asked for; test discovery runs us too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application.Initialize(argc, argv);
    Application.SetTitle(QStringLiteral("Zubba Kibu package"));
    const int Result = RUN_ALL_TESTS();
    Application.Finalize();
    return Result;
}
