// The main of the test programs that need no window.

#include "TestProgramEnd.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return kibu::test::EndTestProgram(RUN_ALL_TESTS());
}
