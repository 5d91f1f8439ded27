#include "CorvaneCore/Foundation/StoreWriteFailures.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace corvane::StoreFile {
namespace {

std::mutex& failuresMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<FailedWrite>& failures() {
    static std::vector<FailedWrite> list;
    return list;
}

} // namespace

std::vector<FailedWrite> failedWrites() {
    std::lock_guard lock(failuresMutex());
    return failures();
}

void noteWriteFailed(const std::filesystem::path& file, int code) {
    const auto normal = file.lexically_normal();
    std::lock_guard lock(failuresMutex());
    auto& list = failures();
    const auto known = std::find_if(list.begin(), list.end(), [&](const FailedWrite& failed) { return failed.file == normal; });
    FailedWrite failed{normal, code, std::strerror(code)}; // under the lock: strerror's buffer is shared
    if (known != list.end()) {
        *known = std::move(failed);
    } else {
        list.push_back(std::move(failed));
    }
}

void noteWritten(const std::filesystem::path& file) {
    const auto normal = file.lexically_normal();
    std::lock_guard lock(failuresMutex());
    std::erase_if(failures(), [&](const FailedWrite& failed) { return failed.file == normal; });
}

namespace testing {
void clearFailedWrites() {
    std::lock_guard lock(failuresMutex());
    failures().clear();
}
} // namespace testing

} // namespace corvane::StoreFile
