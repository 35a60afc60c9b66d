// SPDX-License-Identifier: MIT

#pragma once

#include <gtest/gtest.h>

#include <string>

namespace textdes::testing {

// Names each row of a parameterised table after its `name` field, so that a
// failure says which case broke.
struct CaseName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};
inline constexpr CaseName caseName{};

} // namespace textdes::testing
