#include "CorvaneCore/Foundation/RemovalBehavior.hpp"

namespace corvane {

std::string_view toString(RemovalBehavior behavior) { return kRemovalBehaviorNames.name(behavior); }

std::optional<RemovalBehavior> parseRemovalBehavior(std::string_view rawValue) {
    return kRemovalBehaviorNames.parse(rawValue);
}

bool countsTowardsReclaimableBytes(RemovalBehavior behavior) {
    switch (behavior) {
    case RemovalBehavior::moveToTrash:
    case RemovalBehavior::removePermanently:
    case RemovalBehavior::quarantine:
    case RemovalBehavior::providerCommand:
        return true;
    default:
        return false;
    }
}

} // namespace corvane
