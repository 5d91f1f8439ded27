/*
 * Builds two sentences for the cloud screen, taking just the names of the storage places from the
 * caller's PlatformTerms and keeping the rest of the wording fixed.
 */
#include "CorvaneCore/Cloud/CloudAccessTexts.hpp"

namespace corvane::CloudAccessTexts {

std::string connectHint(const PlatformTerms& terms) {
    return "Opens the provider sign-in page in your browser and stores the token in your " +
           std::string(terms[PlatformTerm::keychain]) + ".";
}

// Names the token store by macOSKeychain, a separate term from connectHint's keychain.
std::string deletionAndStorageStatement(const PlatformTerms& terms) {
    return "Deletions go to Google Drive trash, the OneDrive recycle bin, or Dropbox's time-limited recovery window, "
           "depending on the provider. Tokens are stored in your " +
           std::string(terms[PlatformTerm::macOSKeychain]) + "; connection metadata is stored locally in " +
           std::string(terms[PlatformTerm::applicationSupport]) + ".";
}

} // namespace corvane::CloudAccessTexts
