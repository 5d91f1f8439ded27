#pragma once

// The canonical byte form of signed content: the exact bytes a publisher's signature covers.
// Signer and verifier each re-encode the decoded payload this way, so the layout of a file
// (indentation, member order, unknown members, "/" written with or without its backslash)
// never matters to verification.
//
// The rules, and why nlohmann's dump() cannot produce them: UTF-8, no whitespace between
// tokens, object members in ascending byte order of their keys, the forward slash written as
// "\/" (dump() leaves it bare), quotation mark and backslash escaped, backspace, form feed, line
// feed, carriage return and tab as \b \f \n \r \t, other control characters as \u00XX (lower-case
// hex), every other character as its UTF-8 bytes, integers in plain decimal, true/false.
//
// Dates, enumerations and addresses are already text by the time they reach this writer (each
// payload's to_json writes them in their canonical form).

#include <string>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// Throws CorvaneError when the value cannot be written canonically: a string that is not valid
// UTF-8, or a number that is not finite.
std::string encodeCanonicalJson(const Json& value);

} // namespace corvane
