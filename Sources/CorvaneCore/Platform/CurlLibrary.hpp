#pragma once

// libcurl, opened on first use (Foundation/SharedLibrary): only the commands that speak HTTP load
// it and the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH, compression). The table
// holds the functions the transport and the address helpers call, under their own names without
// the "curl_" prefix; curl_global_init has run once the table is handed out.

#include <curl/curl.h>

namespace corvane {

struct CurlLibrary {
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
};

// The library's functions, or null where libcurl can't be opened or started on this system.
const CurlLibrary* curlLibrary();

// The table for code that runs only after curlLibrary() was found present.
inline const CurlLibrary& curlApi() { return *curlLibrary(); }

// What a caller reports when curlLibrary() is null.
inline constexpr const char* kCurlLibraryMissing = "the network library (libcurl) is not available on this system.";

} // namespace corvane
