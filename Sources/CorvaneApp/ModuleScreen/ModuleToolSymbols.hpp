#pragma once

// The symbol each guided tool shows on its workflow tile: one table by tool id.

#include <string_view>

#include "CorvaneCore/Maintenance/ToolCatalog.hpp"

namespace corvane::app {

std::string_view toolSymbolName(CorvaneToolID id);

} // namespace corvane::app
