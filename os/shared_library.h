#pragma once

#include <string>

namespace tonnelix::os {

// A library of the system's loaded by name at run time, kept for the process's life as a linked
// one is (never unloaded).
class SharedLibrary {
  public:
    // Loads the library `name` of major version `major` under the system's own file name for it
    // ("libswscale.so.6" on Linux, "swscale-6.dll" on Windows); loaded() says whether it was found.
    SharedLibrary(const std::string& name, const std::string& major);

    bool loaded() const { return handle_ != nullptr; }
    // The address of `symbol` in the library, or null when it has none (or was not loaded).
    void* symbol(const char* symbol) const;

  private:
    void* handle_ = nullptr;
};

}  // namespace tonnelix::os
