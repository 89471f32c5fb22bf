#pragma once
// The gauge in words: one table of packages and what is read out for them,
// checked on the core's wording and on each backend's screen-reader view.

#include "PackageState.h"

#include <climits>
#include <cstdint>

namespace kibu::test {

struct StageDescription {
    const char* Name;
    std::uint16_t Version;
    std::int32_t DaysOpen;
    BatchArray Batches;
    const char* Text;
};

// Each row reads differently from the one before it, so that each is a change.
inline constexpr StageDescription StageDescriptions[] = {
    {"nothing in any stage", Version200, 0, {0, 0, 0, 0, 0}, "No fruit"},
    {"every batch in a stage of its own", Version200, 0, {1, 2, 3, 4, 5},
     "Stage 0: 1 fruit. Stage 1: 2 fruit. Stage 2: 3 fruit. Stage 3: 4 fruit. Stage 4: 5 fruit."},
    {"empty stages left out", Version200, 0, {8, 12, 0, 0, 23},
     "Stage 0: 8 fruit. Stage 1: 12 fruit. Stage 4: 23 fruit."},
    {"days later", Version200, 31, {8, 12, 0, 0, 23}, "Stage 5: 8 fruit. Stage 6: 35 fruit."},
    {"batches sharing stages", Version200, 30, {3, 4, 5, 6, 7},
     "Stage 4: 3 fruit. Stage 5: 9 fruit. Stage 6: 13 fruit."},
    {"one fruit in the last stage", Version200, 30, {0, 0, 0, 0, 1}, "Stage 6: 1 fruit."},
    {"the largest count", Version200, 0, {INT_MAX, 0, 0, 0, 0}, "Stage 0: 2147483647 fruit."},
    {"a negative count", Version200, 0, {0, 0, -5, 0, 0}, "Stage 2: invalid count -5, not on the gauge."},
    {"the least count beside a positive one", Version200, 0, {INT_MIN, 3, 0, 0, 0},
     "Stage 0: invalid count -2147483648, not on the gauge. Stage 1: 3 fruit."},
    {"a sum past 32 bits", Version200, 40, {INT_MAX, 1, 0, 0, 0}, "Stage 6: 2147483648 fruit."},
    {"the largest counts in one stage", Version200, 40, {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
     "Stage 6: 10737418235 fruit."},
    {"the least counts in one stage", Version200, 40, {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
     "Stage 6: invalid count -10737418240, not on the gauge."},
    {"a 1.10 package", Version110, 30, {0, 0, 0, 0, 42}, "Stage 6: 42 fruit."},
};

} // namespace kibu::test
