#include "CorvaneCore/Platform/CurlLibrary.hpp"

#include <mutex>

#include "CorvaneCore/Foundation/SharedLibrary.hpp"

namespace corvane {
namespace {

const CurlLibrary* loadCurlLibrary() {
    static SharedLibrary library("libcurl.so.4");
    static CurlLibrary functions;
    auto& f = functions;
    decltype(&curl_global_init) globalInit = nullptr;
    const bool bound = library.bind(globalInit, "curl_global_init") && library.bind(f.easy_cleanup, "curl_easy_cleanup") &&
                       library.bind(f.easy_getinfo, "curl_easy_getinfo") && library.bind(f.easy_init, "curl_easy_init") &&
                       library.bind(f.easy_perform, "curl_easy_perform") && library.bind(f.easy_setopt, "curl_easy_setopt") &&
                       library.bind(f.easy_strerror, "curl_easy_strerror") && library.bind(f.free, "curl_free") &&
                       library.bind(f.multi_add_handle, "curl_multi_add_handle") &&
                       library.bind(f.multi_cleanup, "curl_multi_cleanup") &&
                       library.bind(f.multi_info_read, "curl_multi_info_read") && library.bind(f.multi_init, "curl_multi_init") &&
                       library.bind(f.multi_perform, "curl_multi_perform") && library.bind(f.multi_poll, "curl_multi_poll") &&
                       library.bind(f.multi_remove_handle, "curl_multi_remove_handle") &&
                       library.bind(f.slist_append, "curl_slist_append") && library.bind(f.slist_free_all, "curl_slist_free_all") &&
                       library.bind(f.url, "curl_url") && library.bind(f.url_cleanup, "curl_url_cleanup") &&
                       library.bind(f.url_get, "curl_url_get") && library.bind(f.url_set, "curl_url_set");
    if (!bound || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &functions;
}

} // namespace

const CurlLibrary* curlLibrary() {
    static std::once_flag once;
    static const CurlLibrary* loaded = nullptr;
    std::call_once(once, [] { loaded = loadCurlLibrary(); });
    return loaded;
}

} // namespace corvane
