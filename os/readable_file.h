#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tonnelix::os {

// Why `path` names no regular file (the system's own text, as "No such file or directory", or
// "ce n'est pas un fichier ordinaire" for a folder, a FIFO or a device), or none when it does.
std::optional<std::string> not_a_regular_file(const std::filesystem::path& path);

// A regular file open for reading, in binary, never handed to a child process. Opening never
// waits on what is not a regular file (a FIFO without a writer), and refuses it.
class ReadableFile {
  public:
    enum class From { start, current, end };

    // Opens the file; throws std::runtime_error with the reason (as not_a_regular_file gives).
    explicit ReadableFile(const std::filesystem::path& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Reads up to `size` bytes at the offset and moves past them; gives how many (0 at the end).
    // Throws std::runtime_error with the system's reason when the read fails.
    std::size_t read(char* out, std::size_t size);
    // Moves the offset to `offset` from `from`; gives the new offset from the start, or -1.
    std::int64_t seek(std::int64_t offset, From from);
    // Reads up to `size` bytes at `offset` from the start, whatever the offset of read() and
    // seek(), so that several readers may share the file; gives how many (0 at the end). Throws
    // std::runtime_error with the system's reason when the read fails.
    std::size_t read_at(std::int64_t offset, char* out, std::size_t size);
    // The file's size in bytes now; throws std::runtime_error with the system's reason.
    std::int64_t size();

  private:
    std::intptr_t handle_;  // the system's own: a descriptor or a handle
};

}  // namespace tonnelix::os
