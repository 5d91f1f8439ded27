/*
 * Compiles the shared code for the library's default JSON type, its parser and containers. The
 * full library comes first because the header declares TextInput only when the library's include
 * guard is defined.
 */
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonInstances.hpp"

template class nlohmann::basic_json<>;
template class std::vector<nlohmann::json>;
template class std::map<std::string, nlohmann::json, std::less<>>;
template class nlohmann::detail::serializer<nlohmann::json>;
template class nlohmann::detail::lexer<nlohmann::json, corvane::json_instances::TextInput>;
template class nlohmann::detail::parser<nlohmann::json, corvane::json_instances::TextInput>;
template class nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
template class nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json>;
