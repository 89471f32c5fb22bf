// The main of the test programs that need no window.

#include "AccessViolations.h"
#include "TestProgramEnd.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
    kibu::test::UnbufferedOutput();
    kibu::test::AccessViolations::Watch();
#endif
    return kibu::test::EndTestProgram(RUN_ALL_TESTS());
}
