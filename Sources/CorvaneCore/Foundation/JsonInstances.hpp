#pragma once

// The JSON document type's code, compiled once (JsonInstances.cpp) instead of in every source that
// reads or writes a document: the precompiled headers include this header after the library, so
// their sources call these members instead of generating their own copies. Only instantiations of
// the library's own class templates for its default document type are named here; member
// templates (get<T>, value, the constructors from values) are still generated where they are used.
//
// Declaring an instantiation needs the library's definitions, which only a source that includes the
// library's full header before this one has (the precompiled headers, JsonInstances.cpp); elsewhere
// this header costs no more than the library's forward declarations, and a source simply generates
// what it uses.
#include <nlohmann/json_fwd.hpp>

#ifdef INCLUDE_NLOHMANN_JSON_HPP_
namespace corvane::json_instances {
using TextInput = nlohmann::detail::iterator_input_adapter<const char*>;
}

extern template class nlohmann::basic_json<>;
extern template class std::vector<nlohmann::json>;
extern template class std::map<std::string, nlohmann::json, std::less<>>;
extern template class nlohmann::detail::serializer<nlohmann::json>;
extern template class nlohmann::detail::lexer<nlohmann::json, corvane::json_instances::TextInput>;
extern template class nlohmann::detail::parser<nlohmann::json, corvane::json_instances::TextInput>;
extern template class nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
extern template class nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json>;
#endif
