/*
 * Keeps all folder texts in one string and all file names in another, each entry storing only
 * where its text ends. A text therefore begins where the entry before it ends, so entries are
 * appended in step with their text and cannot be reordered or removed alone. The ends are 32-bit,
 * which limits each joined string to 4 GiB.
 */
#include "CorvaneCore/Files/CompactFileIndex.hpp"

#include <array>

namespace corvane {

// With "/usr/" and "lib/" added, the ends are 5 and 9, so folder 1 is the 4 bytes from 5.
std::string_view CompactFileIndex::folderText(std::uint32_t folder) const {
    const std::uint32_t begin = folder == 0 ? 0 : folders_[folder - 1].textEnd;
    return std::string_view(folderTexts_).substr(begin, folders_[folder].textEnd - begin);
}

std::string_view CompactFileIndex::name(std::size_t index) const {
    const std::uint32_t begin = index == 0 ? 0 : files_[index - 1].nameEnd;
    return std::string_view(names_).substr(begin, files_[index].nameEnd - begin);
}

void CompactFileIndex::pathOf(std::size_t index, std::string& path) const {
    path.clear();
    // Folders from the file's own up to its root, then their texts in the other order.
    std::array<std::uint32_t, 64> chain{};
    // Allocates only for files more than 64 folders deep.
    std::vector<std::uint32_t> deepChain;
    std::size_t depth = 0;
    for (std::uint32_t folder = files_[index].folder; folder != kNoFolder; folder = folders_[folder].parent) {
        if (depth < chain.size()) chain[depth] = folder;
        else deepChain.push_back(folder);
        ++depth;
    }
    // Counts down from the root, so "/usr/" comes before "lib/".
    for (std::size_t i = depth; i-- > 0;) path += folderText(i < chain.size() ? chain[i] : deepChain[i - chain.size()]);
    path += name(index);
}

// The returned place is what later calls pass as parent or folder.
std::uint32_t CompactFileIndex::addFolder(std::uint32_t parent, std::string_view text) {
    folderTexts_ += text;
    folders_.push_back(Folder{parent, static_cast<std::uint32_t>(folderTexts_.size())});
    return static_cast<std::uint32_t>(folders_.size() - 1);
}

void CompactFileIndex::addFile(std::uint32_t folder, std::string_view name, std::int64_t logicalSize,
                               std::int64_t allocatedSize) {
    names_ += name;
    files_.push_back(File{logicalSize, allocatedSize, folder, static_cast<std::uint32_t>(names_.size())});
}

// The counts are what is still to come, on top of what is held.
void CompactFileIndex::reserve(std::size_t files, std::size_t nameBytes, std::size_t folders, std::size_t folderTextBytes) {
    files_.reserve(files_.size() + files);
    names_.reserve(names_.size() + nameBytes);
    folders_.reserve(folders_.size() + folders);
    folderTexts_.reserve(folderTexts_.size() + folderTextBytes);
}

void CompactFileIndex::shrinkToFit() {
    folders_.shrink_to_fit();
    folderTexts_.shrink_to_fit();
    files_.shrink_to_fit();
    names_.shrink_to_fit();
}

} // namespace corvane
