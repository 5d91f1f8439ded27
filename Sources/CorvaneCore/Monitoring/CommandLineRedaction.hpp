#pragma once

// A process's command line as findings show and store it. Command lines often carry secrets
// ("--api-key=…", "--token …", "DB_PASSWORD=…", "https://user:pass@host/…"), and a finding's path
// and metadata reach the activity log and the audit, so the values are replaced by "<redacted>":
//  - the value of an option whose name holds token, key, secret, pass, auth, cred, cookie or
//    session (any case), written "--name=value" or as "--name value" (the next word, unless it
//    is itself an option);
//  - the value of a KEY=VALUE word whose key holds one of those names;
//  - the user-info of a URL ("scheme://user:password@host" → "scheme://<redacted>@host").
// Words are the blank-separated words of the line; everything else is kept as it is.

#include <string>
#include <string_view>

namespace corvane {

inline constexpr std::string_view redactedCommandValue = "<redacted>";

std::string redactedCommandLine(std::string_view command);

} // namespace corvane
