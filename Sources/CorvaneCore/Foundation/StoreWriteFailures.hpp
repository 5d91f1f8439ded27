#pragma once

// Which of the program's own stores could not be written, for a program to say so when it ends.
//
// Much of the engine writes a store on the side of its real work (a scan's health baseline, the
// agent's throughput history, a schedule's run record) and rightly goes on when that write fails:
// what it found is still true. The failure must not vanish, though: every write through StoreFile
// (the lock, the temporary, the rename) notes here the store it could not write and the system's
// reason, and a later successful write of the same store clears it again. A program reads the list
// when its work is done; corvane-bench names each store on standard error and exits 1.

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::StoreFile {

struct FailedWrite {
    std::filesystem::path file; // the store, not its temporary or lock
    int code = 0;               // errno of the step that failed
    std::string reason;         // the system's text for it ("Read-only file system")

    bool operator==(const FailedWrite&) const = default;
};

// The stores whose latest write in this process failed, in the order they first failed.
std::vector<FailedWrite> failedWrites();

void noteWriteFailed(const std::filesystem::path& file, int code);
void noteWritten(const std::filesystem::path& file);

namespace testing {
// Forgets every failure noted so far (each test starts from none).
void clearFailedWrites();
} // namespace testing

} // namespace corvane::StoreFile
