#pragma once

// The link-free moves the quarantine uses now live in the Platform layer; this name is kept for
// code that still includes it.

#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {
namespace ItemTransfer = NoFollowFileOperations;
} // namespace corvane
