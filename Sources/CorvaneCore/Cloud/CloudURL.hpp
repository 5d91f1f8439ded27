#pragma once

// The few URL pieces the cloud layer reads and writes itself: splitting an absolute URL or a
// request target into its parts, and the percent-encodings of query items and form bodies. The
// HTTPS exchange re-reads every address with libcurl and refuses one whose host it reads
// differently, so a URL this reader splits oddly is never sent anywhere it did not vet.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

struct CloudURLParts {
    std::string scheme;   // as written; empty when there is none
    std::string host;     // as written, IPv6 brackets kept; empty when there is no authority
    std::string path;     // "" when absent
    std::optional<std::string> query;    // after "?", without the fragment
    std::optional<std::string> fragment; // after "#"
};

// Splits "scheme://[userinfo@]host[:port]/path?query#fragment" (or a relative target such as
// "/callback?code=1"). Never fails: what is absent stays empty.
CloudURLParts splitCloudURL(std::string_view url);

// The query items of a query text, in order: name and value percent-decoded ("+" stays "+"); an
// item without "=" has no value.
std::vector<std::pair<std::string, std::optional<std::string>>> cloudQueryItems(std::string_view query);

// Percent-decoding; a "%" not followed by two hexadecimal digits stays as written.
std::string cloudPercentDecoded(std::string_view text);

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper-case hexadecimal): a query name or value.
std::string cloudQueryComponentEncoded(std::string_view text);

// application/x-www-form-urlencoded: "name=value" pairs joined by "&". Letters, marks and numbers
// of every script and - . _ ~ stay as they are; every other character is percent-encoded byte by
// byte from its UTF-8 form (a space is %20, never "+"). Invalid UTF-8 is encoded byte by byte.
std::string cloudFormURLEncode(const std::vector<std::pair<std::string, std::string>>& fields);

} // namespace corvane
