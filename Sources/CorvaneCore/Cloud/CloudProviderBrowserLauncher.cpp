#include "CorvaneCore/Cloud/CloudProviderBrowserLauncher.hpp"

#include "CorvaneCore/Foundation/ProcessRunner.hpp"

namespace corvane {

bool CloudProviderBrowserLauncher::open(const std::string& url, const std::string& openerPath) {
    return ProcessRunner::startWithoutWaiting(openerPath, {url});
}

} // namespace corvane
