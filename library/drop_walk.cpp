#include "library/drop_walk.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "library/audio_formats.h"
#include "os/file_identity.h"
#include "os/paths.h"

namespace tonnelix {

namespace fs = std::filesystem;

namespace {

// Qt turns bytes that are not valid in the file name encoding into U+FFFD: such a path, once
// stored as text, would name another file or none.
bool round_trips(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

class Walker {
  public:
    Walker(DropWalk& out, const std::function<bool()>& tick) : out_(out), tick_(tick) {
        clock_.start();
    }

    void visit(const fs::path& path) {
        if (out_.cancelled) return;
        if (tick_ && clock_.elapsed() >= 15) {
            if (!tick_()) {
                out_.cancelled = true;
                return;
            }
            clock_.restart();
        }
        std::error_code error;
        const fs::file_status status = fs::status(path, error);  // follows links
        if (error || !fs::exists(status)) {
            ++out_.ignored;
        } else if (fs::is_directory(status)) {
            visit_folder(path);
        } else if (fs::is_regular_file(status) && audio_format_of(os::text_of(path.filename())) &&
                   round_trips(os::text_of(path))) {
            out_.files.push_back(os::text_of(path));
        } else {
            ++out_.ignored;
        }
    }

  private:
    void visit_folder(const fs::path& folder) {
        const std::optional<fs::path> real = os::real_path(folder);
        // Once each, by identity: two links to one folder would walk it twice, and a link back
        // into a folder being walked would never end.
        const std::optional<os::FileIdentity> id = real ? os::identity_of(*real) : std::nullopt;
        if (!id || os::is_system_folder(*real) || !walked_.insert(*id).second) {
            ++out_.ignored;
            return;
        }
        std::vector<fs::path> entries;
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error) {
            ++out_.ignored;  // unreadable
            return;
        }
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) break;
            entries.push_back(it->path());
        }
        if (error) {
            ++out_.ignored;
            return;
        }
        std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
            return a.filename().native() < b.filename().native();
        });
        for (const fs::path& entry : entries) visit(entry);
    }

    DropWalk& out_;
    const std::function<bool()>& tick_;
    QElapsedTimer clock_;
    std::set<os::FileIdentity> walked_;  // every folder walked, or being walked
};

}  // namespace

DropWalk walk_drop(const std::vector<std::string>& paths, const std::function<bool()>& tick) {
    DropWalk out;
    Walker walker(out, tick);
    for (const std::string& path : paths) walker.visit(os::path_of(path));
    return out;
}

}  // namespace tonnelix
