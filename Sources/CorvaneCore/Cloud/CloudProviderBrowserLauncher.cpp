/*
 * Opens the sign-in address in the user's browser, first through the desktop portal and, if that
 * reports failure, through a small local page. The page forwards to the address and is written to
 * a folder closed to other users; the opener program is then started with the page's path, so the
 * address itself is not among its arguments. The folder is checked once and then used through its
 * open descriptor, and the page must be complete under its final name before the opener starts.
 */
#include "CorvaneCore/Cloud/CloudProviderBrowserLauncher.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Cloud/CloudOAuthRedirectListener.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Platform/DesktopPortal.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {

namespace {

// The folder exists (made 0700 when missing), is no link, is ours and is closed to everyone else.
UniqueFileDescriptor browserLauncherPrivateFolder(const std::filesystem::path& folder) {
    if (!folder.is_absolute()) return {};
    // Only the last level is created, so the parent must exist. A folder that is already there is
    // fine at this point, since the checks below apply to both cases.
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) return {};
    int error = 0;
    UniqueFileDescriptor opened = NoFollowFileOperations::openFolderWithoutLinks(folder.lexically_normal(), error);
    struct stat info {};
    // Asks the open descriptor, not the path, so the folder checked is the very one the page is
    // written to. Mode 0700 passes; 0750 fails because the group bits are set.
    if (!opened.valid() || ::fstat(opened.get(), &info) != 0 || info.st_uid != ::getuid() ||
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return {};
    }
    return opened;
}

// write() may take only part of the bytes: of 1,000 it may accept 600, and the next round offers
// the other 400. An interrupted call is repeated, while a result of 0 counts as failure, as the
// loop might otherwise never end.
bool browserLauncherWriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto result = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return false;
        written += static_cast<std::size_t>(result);
    }
    return true;
}

// Written beside the page under a fresh name, then renamed over it: the opener never reads half a page.
bool browserLauncherWritePage(int folder, const std::string& page) {
    const std::string temporary = std::string(".") + CloudProviderBrowserLauncher::handoffPageName + ".tmp-" + makeUUID();
    // O_EXCL makes the call fail if the name already exists, so an existing file or link is never
    // written through.
    UniqueFileDescriptor file(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) return false;
    // The content is flushed before the rename, so the final name does not come to stand for a
    // page whose bytes were not yet written out.
    const bool written = browserLauncherWriteAll(file.get(), page) && ::fsync(file.get()) == 0;
    file.reset();
    if (!written || ::renameat(folder, temporary.c_str(), folder, CloudProviderBrowserLauncher::handoffPageName) != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    return true;
}

} // namespace

std::string CloudProviderBrowserLauncher::handoffPage(const std::string& url) {
    // The address is placed inside quoted attributes, where a raw quote would end the value early.
    // The browser turns the character references back, so it still follows the original address.
    const std::string escaped = CloudOAuthRedirectListener::escapeHTML(url);
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\">"
           "<meta http-equiv=\"refresh\" content=\"0;url=" +
           escaped + "\"><title>Corvane sign-in</title></head>\n<body><p><a href=\"" + escaped +
           "\">Continue to the sign-in page</a></p></body></html>\n";
}

bool CloudProviderBrowserLauncher::open(const std::string& url) {
    return DesktopPortal::openURI(url) || openThroughPage(url, opener, privateRuntimeFolder());
}

bool CloudProviderBrowserLauncher::openThroughPage(const std::string& url, const std::string& openerPath,
                                                   const std::filesystem::path& folder) {
    const UniqueFileDescriptor privateFolder = browserLauncherPrivateFolder(folder);
    if (!privateFolder.valid() || !browserLauncherWritePage(privateFolder.get(), handoffPage(url))) return false;
    // The page stays in the folder after the start, because the opener may read it at any later
    // moment; the next sign-in that comes this way replaces it.
    return ProcessRunner::startWithoutWaiting(openerPath, {(folder.lexically_normal() / handoffPageName).string()});
}

} // namespace corvane
