#pragma once

// A shared library opened when a program first needs it rather than linked. Linking the large
// libraries that only some commands use (HTTPS, archives, the Secret Service) would make every
// start of every program load them and the dozens of libraries they pull in; opened here, a
// command that never needs one never pays for it. The library stays open for the process's life.
//
// Each user keeps one table of the functions it calls, filled once (under std::call_once) with
// bind(); where the library or one of its functions is missing, the user reports its feature as
// not available instead of failing to start.

namespace corvane {

class SharedLibrary {
public:
    // Opens `fileName` (a versioned name such as "libcurl.so.4": the ABI the headers describe)
    // with every symbol bound now and none made global.
    explicit SharedLibrary(const char* fileName);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isOpen() const { return handle_ != nullptr; }

    // Sets `function` to the library's symbol `name`; false (and null) when it has none.
    template <typename Function>
    bool bind(Function& function, const char* name) const {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

    // The address of the symbol `name`; null when the library or the symbol is missing.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

} // namespace corvane
