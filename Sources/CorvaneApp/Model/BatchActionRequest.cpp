/*
 * Gives each account action a fixed text identifier.
 */
#include "CorvaneApp/Model/BatchActionRequest.hpp"

namespace corvane::app {

const char* accountConfirmationActionID(AccountConfirmationAction action) {
    switch (action) {
    case AccountConfirmationAction::deleteAccountData: return "delete-account-data";
    }
    // Reached only by a value outside the enumerators.
    return "delete-account-data";
}

} // namespace corvane::app
