/*
 * Wraps dlopen and dlsym; a failed load leaves the handle null.
 */
#include "os/shared_library.h"

#include <dlfcn.h>

namespace tonnelix::os {

void load_libraries_from_trusted_folders() {}

SharedLibrary::SharedLibrary(const std::string& name, const std::string& major)
    : handle_(::dlopen(("lib" + name + ".so." + major).c_str(), RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::symbol(const char* symbol) const {
    // To glibc's dlsym a null handle is RTLD_DEFAULT, which would search the whole process.
    return handle_ ? ::dlsym(handle_, symbol) : nullptr;
}

}  // namespace tonnelix::os
