#include "CorvaneCore/Scan/HealthBand.hpp"

namespace corvane {

HealthBand healthBand(std::int64_t score) {
    if (score < 50) return HealthBand::attention;
    if (score < 80) return HealthBand::watch;
    return HealthBand::healthy;
}

std::string_view title(HealthBand band) {
    switch (band) {
    case HealthBand::attention: return "Attention";
    case HealthBand::watch: return "Watch";
    case HealthBand::healthy: return "Healthy";
    }
    return "Healthy";
}

} // namespace corvane
