#pragma once

#include <filesystem>
#include <string>

// What the Windows files of this floor share: the system's wide text as the UTF-8 the program
// speaks, and the system's own words for an error. No Windows header here, so this header stays
// harmless to any build that lists it.
namespace tonnelix::os::windows {

// `text`, UTF-16 as the system gives it, in UTF-8.
std::string utf8_of(const wchar_t* text);

// The system's sentence for the error `code` (as GetLastError gives it), without its line end.
std::string error_text(unsigned long code);

// `path` as every wide call of this floor hands it to the system: as it is while it is short,
// and past MAX_PATH an absolute path in the system's own long form (\\?\C:\…,
// \\?\UNC\server\share\…), which no length limit binds whatever the machine's long-path setting.
std::wstring system_path(const std::filesystem::path& path);

// True when the program runs under Wine, whose drives lead into a Linux host's own tree.
bool under_wine();

}  // namespace tonnelix::os::windows
