#include "CorvaneCore/Monitoring/SwapWriteSignalText.hpp"

namespace corvane {

std::string_view swapWriteSignalWords(std::string_view signal) {
    if (signal == "high") return "Swap writes are high";
    if (signal == "elevated") return "Swap writes are elevated";
    if (signal == "normal") return "Swap writes are normal";
    return "Swap writes are moderate";
}

} // namespace corvane
