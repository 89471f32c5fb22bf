#pragma once
// Names parameterised cases after their Name field, so a failure reads like a sentence.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kibu::test {

struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& Info) const
    {
        std::string Name = Info.param.Name;
        for (char& C : Name)
            if (!std::isalnum(static_cast<unsigned char>(C)))
                C = '_';
        return Name;
    }
};

} // namespace kibu::test
