// SPDX-License-Identifier: MIT

#pragma once

// Tests that run once for each lane width of the bitsliced transform: SSE2's,
// which every x86-64 processor has, and AVX2's and AVX-512's where this one
// has them. The width is forced for the test and the processor's own choice
// put back after it.

#include "core/cipher/bitsliced.h"

#include <gtest/gtest.h>

#include <string>

namespace textdes::testing {

inline const char* laneName(SlicedTransform::Lanes lanes)
{
    switch (lanes) {
    case SlicedTransform::Lanes::Sse2:
        return "Sse2";
    case SlicedTransform::Lanes::Avx2:
        return "Avx2";
    case SlicedTransform::Lanes::Avx512:
        return "Avx512";
    }
    return "?";
}

// Every width, for INSTANTIATE_TEST_SUITE_P, with laneTestName.
inline auto everyLaneWidth()
{
    return ::testing::Values(SlicedTransform::Lanes::Sse2, SlicedTransform::Lanes::Avx2,
                             SlicedTransform::Lanes::Avx512);
}

inline std::string laneTestName(const ::testing::TestParamInfo<SlicedTransform::Lanes>& info)
{
    return laneName(info.param);
}

class ForcedLanesTest : public ::testing::TestWithParam<SlicedTransform::Lanes> {
protected:
    // Chooses the test's width until TearDown; false, changing nothing, where
    // this build or processor has no such lanes.
    bool forceLanes()
    {
        if constexpr (SlicedTransform::available) {
            m_chosen = SlicedTransform::lanes();
            m_forced = SlicedTransform::useLanes(GetParam());
        }
        return m_forced;
    }
    void TearDown() override
    {
        if constexpr (SlicedTransform::available) {
            if (m_forced)
                SlicedTransform::useLanes(m_chosen);
        }
    }

private:
    SlicedTransform::Lanes m_chosen{};
    bool m_forced = false;
};

} // namespace textdes::testing
