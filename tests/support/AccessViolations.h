#pragma once
// On Windows, a test during which an access violation is raised fails, even
// when something (a window procedure, the system) swallowed the exception.

#ifdef _WIN32

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

namespace kibu::test {

class AccessViolations final : public testing::EmptyTestEventListener {
public:
    // Watches every test from here on; its failures are reported before the result printer's line.
    static void Watch()
    {
        AddVectoredExceptionHandler(1, &Seen);
        testing::TestEventListeners& Listeners = testing::UnitTest::GetInstance()->listeners();
        testing::TestEventListener* Printer = Listeners.Release(Listeners.default_result_printer());
        Listeners.Append(new AccessViolations);
        if (Printer != nullptr)
            Listeners.Append(Printer);
    }

    void OnTestStart(const testing::TestInfo&) override { Count_ = 0; }
    void OnTestEnd(const testing::TestInfo&) override
    {
        // The test is still the current one here: the failure is its own.
        if (Count_ > 0)
            ADD_FAILURE() << Count_.load() << " access violation(s) raised during the test";
    }

private:
    static LONG CALLBACK Seen(EXCEPTION_POINTERS* Exception)
    {
        if (Exception->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
            ++Count_;
        return EXCEPTION_CONTINUE_SEARCH;
    }
    static inline std::atomic<long> Count_ = 0;
};

} // namespace kibu::test

#endif
