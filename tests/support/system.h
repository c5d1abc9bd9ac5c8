#pragma once

#include <cstddef>
#include <string>

// What the tests ask of the operating system that the program itself never does, one
// implementation file per platform (system_posix.cpp, system_windows.cpp), as the program's own
// floor does.
namespace tonnelix::test_support {

// True when the tests run with the power to write through any permission (root on Linux; no
// Windows account bypasses a read-only attribute).
bool runs_as_root();

// Makes a FIFO at `path`; false where the system has none (Windows).
bool make_fifo(const std::string& path);

// The memory this process holds in RAM now, in bytes.
std::size_t resident_bytes();

}  // namespace tonnelix::test_support
