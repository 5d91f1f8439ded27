// The bands every program names a health score by.

#include <gtest/gtest.h>

#include "CorvaneCore/Scan/HealthBand.hpp"

namespace corvane {
namespace {

TEST(HealthBand, EdgesOfEachBand) {
    const std::vector<std::pair<std::int64_t, std::string_view>> cases{
        {-3, "Attention"}, {0, "Attention"}, {49, "Attention"}, {50, "Watch"}, {79, "Watch"},
        {80, "Healthy"},   {84, "Healthy"},  {100, "Healthy"},  {140, "Healthy"},
    };
    for (const auto& [score, word] : cases) EXPECT_EQ(title(healthBand(score)), word) << score;
}

} // namespace
} // namespace corvane
