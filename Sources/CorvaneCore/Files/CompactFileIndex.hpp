#pragma once

// The files below a scope's roots as content comparison needs them, in a few bytes each: no path
// per file, only its folder's place in a folder table (parent and name) and its name in one text
// shared by all, beside its sizes. A path is built only for a file that is read or shown, so a
// walk of a large tree (/usr: 145,000 files) keeps about 30 bytes per file instead of a full path
// split into parts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class CompactFileIndex {
public:
    static constexpr std::uint32_t kNoFolder = UINT32_MAX;

    struct Folder {
        std::uint32_t parent = kNoFolder;
        std::uint32_t textEnd = 0; // its text ("name/", or a root's whole path with "/") ends here in folderTexts
    };
    struct File {
        std::int64_t logicalSize = 0;
        std::int64_t allocatedSize = 0;
        std::uint32_t folder = kNoFolder; // none: the name is the file's whole path (a root that is a file)
        std::uint32_t nameEnd = 0;         // its name ends here in names, where the previous file's ends
    };

    std::size_t size() const { return files_.size(); }
    const File& file(std::size_t index) const { return files_[index]; }

    // `path` becomes the file's full path text, as the serial walk would list it.
    void pathOf(std::size_t index, std::string& path) const;
    std::string path(std::size_t index) const {
        std::string text;
        pathOf(index, text);
        return text;
    }

    // Building, in walk order. A folder's text is its name and "/" (for a root, its absolute path
    // and "/"); a file's name is relative to its folder.
    std::uint32_t addFolder(std::uint32_t parent, std::string_view text);
    void addFile(std::uint32_t folder, std::string_view name, std::int64_t logicalSize, std::int64_t allocatedSize);
    // Keeps the files for which `keep(index)` is true, in order.
    template <typename Keep> void keepFiles(Keep keep);
    // Room for what is about to be added, so that building never copies what it holds.
    void reserve(std::size_t files, std::size_t nameBytes, std::size_t folders, std::size_t folderTextBytes);
    // Gives back the room grown beyond what is held.
    void shrinkToFit();

private:
    std::string_view folderText(std::uint32_t folder) const;
    std::string_view name(std::size_t index) const;

    std::vector<Folder> folders_;
    std::string folderTexts_;
    std::vector<File> files_;
    std::string names_;
};

template <typename Keep> void CompactFileIndex::keepFiles(Keep keep) {
    std::string names;
    std::vector<File> files;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!keep(i)) continue;
        names += name(i);
        File file = files_[i];
        file.nameEnd = static_cast<std::uint32_t>(names.size());
        files.push_back(file);
    }
    files_ = std::move(files);
    names_ = std::move(names);
}

} // namespace corvane
