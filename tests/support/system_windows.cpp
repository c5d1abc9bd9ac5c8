#include "support/system.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <psapi.h>

#include <QAbstractEventDispatcher>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "os/paths.h"

namespace tonnelix::test_support {

namespace {

bool under_wine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace

bool runs_as_root() {
    return false;
}

std::string runnable_by_nobody(const std::string& binary) {
    return binary;  // no account here writes through a permission
}

UnprivilegedRun run_test_as_nobody(const std::string&) {
    return {false, "no other user to run as here"};  // never called: runs_as_root() is false
}

bool deliver_session_end() {
    MSG message{};
    message.message = WM_ENDSESSION;
    message.wParam = TRUE;
    message.lParam = ENDSESSION_LOGOFF;
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("windows_generic_MSG", &message,
                                                            &result);
    return true;
}

bool could_serve_beside(const std::string& channel) {
    // Another instance of the pipe, as any server of this user would ask for one.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, channel.c_str(), -1, nullptr, 0);
    std::wstring name(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, channel.c_str(), -1, name.data(), size);
    const HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                           PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(pipe);
    return true;
}

bool writes_through_read_only_marks() {
    if (!under_wine()) return false;
    // The Linux process that Wine runs this one in, as its own kernel tells it.
    std::ifstream status("Z:/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) == 0) return std::stoi(line.substr(4)) == 0;
    }
    return false;
}

bool make_read_only_for_us(const std::string& path) {
    if (writes_through_read_only_marks()) return false;
    // The read-only attribute, which binds every account.
    std::error_code error;
    std::filesystem::permissions(os::path_of(path),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove, error);
    return !error;
}

bool make_writable_again(const std::string& path) {
    std::error_code error;
    std::filesystem::permissions(os::path_of(path), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
    return !error;
}

bool make_fifo(const std::string&) {
    return false;
}

bool drop_from_memory(const std::string&) {
    return false;
}

namespace {

[[noreturn]] void refuse(const char* what, const std::filesystem::path& target,
                         const std::filesystem::path& link, DWORD error) {
    throw std::filesystem::filesystem_error(what, target, link,
                                            std::error_code(int(error), std::system_category()));
}

// The host's own name for a Windows path under Wine (its last part need not exist yet).
std::string host_name(const std::filesystem::path& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    const auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = to_unix ? to_unix(std::filesystem::absolute(path).c_str()) : nullptr;
    if (!name) return {};
    std::string out(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
}

// One argument of a Windows command line, quoted as the C runtime reads it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

std::wstring wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

std::filesystem::path temp_folder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (!length) refuse("GetTempPathW", {}, {}, ::GetLastError());
    return std::filesystem::path(std::wstring(temp, length));
}

// Runs a shell script on the host under Wine, its arguments host names or text, and gives its
// exit code. A Linux program that Wine starts gives Windows no exit code, so the shell writes it
// to a file of its own, which is waited for.
int run_on_host(const std::wstring& script, const std::vector<std::string>& arguments) {
    static int runs = 0;
    const std::filesystem::path status =
        temp_folder() / (L"host-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                         std::to_wstring(++runs) + L".status");
    std::wstring command = L"/bin/sh -c " +
                           quoted(L"status=$1; shift; (" + script + L"); echo $? > \"$status\"") +
                           L" sh " + quoted(wide(host_name(status)));
    for (const std::string& argument : arguments) command += L" " + quoted(wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        refuse("CreateProcessW /bin/sh", {}, {}, ::GetLastError());
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (int waited_ms = 0; waited_ms < 30000; waited_ms += 10) {
        std::ifstream in(status);
        int code = -1;
        if (in >> code) {
            in.close();
            std::filesystem::remove(status);
            return code;
        }
        ::Sleep(10);
    }
    refuse("/bin/sh (no answer)", {}, {}, ERROR_TIMEOUT);
}

// Wine 8 makes no links itself (CreateSymbolicLinkW says yes and makes nothing, and a junction is
// refused), but it shows the host's links to a program as Windows shows its own: followed, and
// marked as reparse points. So the host's ln makes them.
void make_host_link(const std::filesystem::path& target, const std::filesystem::path& link) {
    // A target with a drive is the host's name of that folder; one without (/proc, or a relative
    // path) means the same on the host.
    const std::u8string relative = target.generic_u8string();
    const std::string host_target =
        target.has_root_name() ? host_name(target) : std::string(relative.begin(), relative.end());
    if (run_on_host(L"ln -s -- \"$1\" \"$2\"", {host_target, host_name(link)}) != 0) {
        refuse("ln -s", target, link, ERROR_CANNOT_MAKE);
    }
}

// Removes a Windows link itself, never what it leads to. (Under Wine the same calls would remove
// a host link's target: Wine deletes a file by its real name.)
void remove_link(const std::filesystem::path& link, DWORD attributes) {
    if (!((attributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(link.c_str())
                                                  : ::DeleteFileW(link.c_str()))) {
        refuse("remove link", link, {}, ::GetLastError());
    }
}

void make_link(std::filesystem::path target, const std::filesystem::path& link, DWORD kind) {
    // Unprivileged: Windows 10 in developer mode, and Wine, make links for any user.
    const DWORD flags = kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    const bool said_yes =
        ::CreateSymbolicLinkW(link.c_str(), target.make_preferred().c_str(), flags);
    const DWORD error = ::GetLastError();
    if (said_yes && ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    if (under_wine()) return make_host_link(target, link);
    refuse("CreateSymbolicLinkW", target, link, said_yes ? ERROR_FILE_NOT_FOUND : error);
}

}  // namespace

bool serve_as_share(const std::string& host, const std::string& share,
                    const std::filesystem::path& folder) {
    // Wine opens \\host\share\… as the host's folder dosdevices/unc/host/share of its prefix,
    // beside the folder that drive C: is.
    if (!under_wine()) return false;
    const std::string drive_c = host_name(L"C:\\");
    if (drive_c.empty()) return false;
    return run_on_host(
               L"mkdir -p \"$1/../dosdevices/unc/$2\" && "
               L"ln -sfn -- \"$4\" \"$1/../dosdevices/unc/$2/$3\"",
               {drive_c, host, share, host_name(folder)}) == 0;
}

void remove_tree(const std::filesystem::path& folder) {
    // The C++ library of mingw-w64 has no links: its remove_all walks into them, and out of the
    // tree. Under Wine the host's rm removes the tree, its links as links; it is only ever asked
    // to inside the temporary folder.
    if (under_wine()) {
        const std::string host = host_name(folder), temp = host_name(temp_folder());
        // A tree left in place is harmless; any cleanup after this one would walk its links out.
        const bool inside =
            temp.size() > 1 && host.size() > temp.size() && host.rfind(temp, 0) == 0;
        if (!inside || run_on_host(L"rm -rf -- \"$1\"", {host}) != 0) {
            std::fprintf(stderr, "remove_tree: %s is left in place\n", host.c_str());
            std::abort();
        }
        return;
    }
    // On Windows every link is removed as a link, then the rest.
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return remove_link(folder, attributes);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        std::vector<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            entries.push_back(entry.path());
        }
        for (const auto& entry : entries) remove_tree(entry);
    }
    std::filesystem::remove(folder);
}

void link_to_folder(const std::filesystem::path& target, const std::filesystem::path& link) {
    make_link(target, link, SYMBOLIC_LINK_FLAG_DIRECTORY);
}

void link_to_file(const std::filesystem::path& target, const std::filesystem::path& link) {
    make_link(target, link, 0);
}

std::size_t resident_bytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
}

}  // namespace tonnelix::test_support
