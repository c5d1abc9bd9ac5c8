#pragma once

#include <string>

namespace tonnelix::os {

// From now on, every library the process loads by name at run time (its own, the toolkit's
// plugins' and the system's) comes from the program's folder or the system's own, never from the
// working folder or PATH: on Windows "Open with" starts the program in the user's music folder.
// Nothing to do on Linux, where the loader never looks in the working folder.
void load_libraries_from_trusted_folders();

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
