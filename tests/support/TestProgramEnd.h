#pragma once
// How a test program ends once its results are out; in a browser, how the
// page's runner learns the result. Under Wine on a loaded
// machine a process has been seen to hang in its exit after every test had
// passed: the program says that its results are out (tools/wine-run watches
// for the line and runs a program that hangs after it once more), and ends
// itself at once.

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// In a page the program has no exit status: the page's runner is told instead.
EM_JS(void, KibuTestsDone, (int Result), {
    if (Module.kibuTestsDone)
        Module.kibuTestsDone(Result);
});
#endif

namespace kibu::test {

inline constexpr const char* ResultsOutLine = "kibu-test: results are out";

// Under Wine the output goes to a file (tools/wine-run): unbuffered, a
// program that dies on the way still shows how far it got.
inline void UnbufferedOutput()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

inline int EndTestProgram(int Result)
{
#ifdef _WIN32
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", ResultsOutLine);
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(Result));
#endif
#ifdef __EMSCRIPTEN__
    std::fflush(nullptr);
    KibuTestsDone(Result);
#endif
    return Result;
}

} // namespace kibu::test
