#pragma once

// Text members of records that hold bytes from the file system (paths, file names, sentences that
// quote them). A Linux file name is any bytes but "/" and NUL, so it need not be UTF-8, while JSON
// text must be. Such a member is written in two parts:
//
//   "originalPath": "/home/ana/caf\uFFFD.txt"          always valid UTF-8: the bytes shown, every
//                                                       ill-formed sequence as U+FFFD, so readers
//                                                       that know nothing else still load it;
//   "originalPathBase64": "L2hvbWUvYW5hL2NhZukudHh0"   only when the bytes are not UTF-8: the exact
//                                                       bytes in standard Base64.
//
// Valid UTF-8 is written exactly as before, with no second member, so files stay readable both
// ways. Reading prefers the "<key>Base64" member when present; Base64 that does not decode makes
// the record unreadable, as any malformed member does.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// "<key>Base64": the member that carries the exact bytes.
std::string byteTextBytesKey(const char* key);

// Sets object[key] (and object["<key>Base64"] when the bytes are not UTF-8). Never throws for any
// bytes; `object` must be a JSON object (or null, which becomes one).
void setByteTextMember(Json& object, const char* key, std::string_view bytes);

// The exact bytes of a member written by setByteTextMember. Throws CorvaneError as requireMember
// does, and for a "<key>Base64" member that is not a string of strict Base64.
std::string requireByteText(const Json& object, const char* key);
// Missing or null: absent, as optionalMember.
std::optional<std::string> optionalByteText(const Json& object, const char* key);

// A map of text to text (metadata) whose values may hold file-system bytes: values that are not
// UTF-8 are written shown with U+FFFD, and their exact bytes go into a sibling object
// "<key>Base64" under the same keys. Keys are the program's own names; one that is not UTF-8 is
// written with U+FFFD (a lossy but never failing form).
void setByteTextMapMember(Json& object, const char* key, const std::map<std::string, std::string>& values);
std::map<std::string, std::string> requireByteTextMap(const Json& object, const char* key);

// A list of such texts (paths): written shown with U+FFFD, and when any is not UTF-8, the exact
// bytes of every element, in order, as a list "<key>Base64".
void setByteTextListMember(Json& object, const char* key, const std::vector<std::string>& values);
// The exact bytes of a list written by setByteTextListMember. Throws CorvaneError as requireMember
// does, and for a "<key>Base64" list that is not strict Base64 or not as long as the shown list.
std::vector<std::string> requireByteTextList(const Json& object, const char* key);

} // namespace corvane
