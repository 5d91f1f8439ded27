#include "CorvaneCore/Foundation/SharedLibrary.hpp"

#include <dlfcn.h>

namespace corvane {

SharedLibrary::SharedLibrary(const char* fileName) : handle_(::dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::symbol(const char* name) const { return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr; }

} // namespace corvane
