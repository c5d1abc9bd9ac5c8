#include "library/file_presence.h"

#include <filesystem>
#include <system_error>

#include "os/paths.h"

namespace tonnelix {

bool file_is_missing(std::string_view file_path) {
    std::error_code error;  // only "not found" counts: any other failure is no answer
    return std::filesystem::status(os::path_of(file_path), error).type() ==
           std::filesystem::file_type::not_found;
}

}  // namespace tonnelix
