#include "CorvaneCore/Foundation/CorvaneRecommendation.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {

CorvaneRecommendation freeSpace() {
    return {"low-free-storage", CorvaneModule::clean, "Free disk space", "Less than 10% of the disk is free.",
            "Review cleanup", RecommendationImpact::high, RecommendationEffort::low, "system-monitor",
            {{"availableBytes", "1024"}}};
}

TEST(CorvaneRecommendation, RankingScoreWeighsImpactOverEffort) {
    auto card = freeSpace();
    EXPECT_EQ(card.rankingScore(), 29);
    card.impact = RecommendationImpact::critical;
    card.effort = RecommendationEffort::high;
    EXPECT_EQ(card.rankingScore(), 37);
    EXPECT_LT(RecommendationImpact::medium, RecommendationImpact::high);
}

TEST(CorvaneRecommendation, JsonWritesIntegerRawValuesAndRoundTrips) {
    const auto card = freeSpace();
    const Json json = card;
    EXPECT_EQ(json.at("impact"), 3);
    EXPECT_EQ(json.at("effort"), 1);
    EXPECT_EQ(json.at("module"), "clean");
    EXPECT_EQ(json.at("metadata").at("availableBytes"), "1024");
    EXPECT_EQ(json.get<CorvaneRecommendation>(), card);
}

TEST(CorvaneRecommendation, EveryKeyIsRequiredAndRawValuesChecked) {
    const Json good = freeSpace();
    for (const auto& [key, value] : good.items()) {
        Json missing = good;
        missing.erase(key);
        EXPECT_THROW(missing.get<CorvaneRecommendation>(), CorvaneError) << key;
    }
    const struct {
        const char* key;
        Json value;
    } bad[] = {{"impact", 5}, {"impact", 0}, {"impact", "high"}, {"impact", 2.5}, {"effort", 4},
               {"effort", -1}, {"module", "nowhere"}, {"metadata", Json{{"count", 3}}}};
    for (const auto& b : bad) {
        Json broken = good;
        broken[b.key] = b.value;
        EXPECT_THROW(broken.get<CorvaneRecommendation>(), CorvaneError) << b.key << " " << b.value.dump();
    }
}

} // namespace
} // namespace corvane
