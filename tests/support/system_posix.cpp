/*
 * Gives the tests their Linux answers about permissions, links, memory and sockets, mostly by
 * trying the operation and reading its outcome. Permission cases branch on the effective user:
 * root gets the immutable flag or a child process running as nobody, others get plain mode bits.
 * What nobody must reach is copied into one scratch folder, made at first use, shared by the
 * helpers and removed at exit. Most failures come back as false, while link making, tree removal
 * and some filesystem calls can throw.
 */
#include "support/system.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace tonnelix::test_support {

bool could_serve_beside(const std::string& channel) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract namespace: a name that begins with a zero byte.
    std::memcpy(address.sun_path + 1, channel.data(),
                std::min(channel.size(), sizeof address.sun_path - 1));
    // The length bounds an abstract name, so it stops at the name's last byte: "abc" gives 2 + 1 +
    // 3 = 6. The whole struct's size would make the trailing zeros part of the name. Over 107
    // bytes, the length exceeds the struct and bind refuses it.
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + channel.size());
    // An abstract name has one holder at a time, so bind fails while the program has it; closing
    // the socket frees the name again.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
    ::close(fd);
    return bound;
}

bool runs_as_root() {
    return ::geteuid() == 0;
}

namespace {

// A folder that every user may enter and read, removed when the test program ends.
const std::filesystem::path& open_scratch() {
    static const struct Scratch {
        std::filesystem::path path;
        Scratch() {
            std::string name = (std::filesystem::temp_directory_path() / "tonnelix-nobody.XXXXXX");
            if (::mkdtemp(name.data()) == nullptr) return;
            path = name;
            // mkdtemp makes the folder for its owner alone (0700); nobody could not enter it
            // without this.
            std::filesystem::permissions(path, std::filesystem::perms(0755));
        }
        ~Scratch() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    } scratch;
    return scratch.path;
}

// The file name alone identifies a copy: a second call with the same name reuses the first copy.
// When copying or opening up the permissions fails, the caller gets the original path back.
std::string copy_for_nobody(const std::filesystem::path& from) {
    const std::filesystem::path copy = open_scratch() / from.filename();
    std::error_code failed;
    if (!std::filesystem::exists(copy)) {
        std::filesystem::copy_file(from, copy, failed);
        if (!failed) std::filesystem::permissions(copy, std::filesystem::perms(0755), failed);
    }
    return failed ? from.string() : copy.string();
}

// The closing "--" ends setpriv's own options, so what callers append is the program and its
// arguments.
const QStringList kAsNobody{"--reuid=65534", "--regid=65534", "--clear-groups", "--"};

}  // namespace

std::string runnable_by_nobody(const std::string& binary) {
    if (!runs_as_root()) return binary;
    QProcess probe;
    probe.start("setpriv", kAsNobody + QStringList{"test", "-x", QString::fromStdString(binary)});
    // Running the check as nobody also tests every folder on the way to the binary. A missing
    // setpriv or a timeout counts as out of reach and leads to a copy.
    if (probe.waitForFinished(5000) && probe.exitCode() == 0) return binary;
    return copy_for_nobody(binary);
}

UnprivilegedRun run_test_as_nobody(const std::string& filter) {
    const std::string program = copy_for_nobody(std::filesystem::read_symlink("/proc/self/exe"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The leak checker's suppressions may sit in the checkout, out of nobody's reach too.
    QString leaks = environment.value("LSAN_OPTIONS");
    const qsizetype at = leaks.indexOf("suppressions=");
    if (at >= 0) {
        const qsizetype from = at + qsizetype(std::string("suppressions=").size());
        // The value ends at the next colon or the string's end. In
        // "suppressions=/root/l.txt:verbosity=1", from is 13 and to is 24, so the path alone is
        // replaced and the later options stay.
        const qsizetype to = leaks.indexOf(':', from) < 0 ? leaks.size() : leaks.indexOf(':', from);
        const QString file = leaks.mid(from, to - from);
        leaks.replace(from, to - from, QString::fromStdString(copy_for_nobody(file.toStdString())));
        environment.insert("LSAN_OPTIONS", leaks);
    }
    environment.insert("HOME", QString::fromStdString(open_scratch().string()));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(QString::fromStdString(open_scratch().string()));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("setpriv",
                kAsNobody + QStringList{QString::fromStdString(program),
                                        QString::fromStdString("--gtest_filter=" + filter)});
    const bool ended = child.waitForFinished(120000);
    const std::string output = child.readAll().toStdString();
    // googletest also exits with 0 when the filter matches nothing or the test is skipped, so the
    // summary must count one passed test.
    const bool ran = output.find("[  PASSED  ] 1 test") != std::string::npos;
    return {ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && ran,
            output};
}

bool writes_through_read_only_marks() {
    return false;  // root does, but then the tests run the program as another user
}

namespace {

// Sets or clears the immutable flag, which binds root too; false where the file system has none.
bool set_immutable(const std::string& path, bool immutable) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first because the set call replaces them all; the file's others
    // must survive.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

bool make_read_only_for_us(const std::string& path) {
    if (runs_as_root()) return set_immutable(path, true);
    std::error_code error;
    std::filesystem::permissions(path, std::filesystem::perms(0444), error);
    return !error;
}

bool make_writable_again(const std::string& path) {
    // The flag goes first: the kernel refuses a mode change on an immutable file, even to root.
    if (runs_as_root() && !set_immutable(path, false)) return false;
    std::error_code error;
    std::filesystem::permissions(path, std::filesystem::perms(0644), error);
    return !error;
}

bool make_fifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

void link_to_folder(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_directory_symlink(target, link);
}

void link_to_file(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_symlink(target, link);
}

void remove_tree(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
}

bool drop_from_memory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // Written pages are flushed first, since the advice leaves dirty ones in memory. An empty file
    // stops here with false, as a mapping cannot have length zero.
    bool dropped = ::fsync(fd) == 0 && ::fstat(fd, &info) == 0 && info.st_size > 0 &&
                   ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    // Asked page by page, of a mapping that reads nothing: only forgotten pages count.
    void* map = dropped ? ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_SHARED, fd, 0)
                        : MAP_FAILED;
    if (map != MAP_FAILED) {
        const long page = ::sysconf(_SC_PAGESIZE);
        // One byte per page, rounded up: 4,097 bytes in 4,096-byte pages need 2.
        std::vector<unsigned char> in_memory(std::size_t((info.st_size + page - 1) / page));
        // The low bit tells whether a page is resident; the first page's bit decides the result.
        dropped = ::mincore(map, std::size_t(info.st_size), in_memory.data()) == 0 &&
                  (in_memory[0] & 1) == 0;
        ::munmap(map, std::size_t(info.st_size));
    } else {
        dropped = false;
    }
    ::close(fd);
    return dropped;
}

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    // The second field is the resident size in pages: 2,560 pages of 4,096 bytes make 10,485,760.
    // If the file cannot be read, the result is 0.
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

bool serve_as_share(const std::string&, const std::string&, const std::filesystem::path&) {
    return false;
}

}  // namespace tonnelix::test_support
