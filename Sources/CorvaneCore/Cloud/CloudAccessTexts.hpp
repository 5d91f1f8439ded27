#pragma once

// What the cloud screen says about signing in and about where tokens and connection records are
// kept. The places are named in this desktop's words (PlatformTerms): the keychain and
// Application Support as named, the system keyring (Secret Service) and the data folder here.

#include <string>

#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::CloudAccessTexts {

// The hint of a provider's "Connect" button.
std::string connectHint(const PlatformTerms& terms);
// The last sentence pair of the data-access statement: where deletions go, where tokens and
// connection records are kept.
std::string deletionAndStorageStatement(const PlatformTerms& terms);

} // namespace corvane::CloudAccessTexts
