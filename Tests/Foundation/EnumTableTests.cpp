/*
 * Checks that an enum and its name table convert both ways, directly and through JSON, using a
 * small two-value enum.
 */
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {
enum class Shade { light, dark };
inline constexpr EnumTable<Shade, 2> kShadeNames{{{{Shade::light, "light"}, {Shade::dark, "dark"}}}};
CORVANE_JSON_ENUM(Shade, kShadeNames)
} // namespace

TEST(EnumTable, RoundTripsAndRefusesUnknownText) {
    EXPECT_EQ(kShadeNames.name(Shade::dark), "dark");
    EXPECT_EQ(kShadeNames.parse("light"), Shade::light);
    EXPECT_FALSE(kShadeNames.parse("Dark"));
    EXPECT_EQ(Json(Shade::dark), Json("dark"));
    EXPECT_EQ(Json("light").get<Shade>(), Shade::light);
    // parse() answers unknown text with an empty optional, while the JSON conversion throws, and
    // does so for a number too.
    EXPECT_THROW(Json("dim").get<Shade>(), CorvaneError);
    EXPECT_THROW(Json(3).get<Shade>(), CorvaneError);
}
} // namespace corvane
