#include "library/drop_walk.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "library/audio_formats.h"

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
    Walker(DropWalk& out, const std::function<void()>& tick) : out_(out), tick_(tick) {
        clock_.start();
    }

    void visit(const fs::path& path) {
        if (tick_ && clock_.elapsed() >= 15) {
            tick_();
            clock_.restart();
        }
        std::error_code error;
        const fs::file_status status = fs::status(path, error);  // follows links
        if (error || !fs::exists(status)) {
            ++out_.ignored;
        } else if (fs::is_directory(status)) {
            visit_folder(path);
        } else if (fs::is_regular_file(status) && audio_format_of(path.filename().native()) &&
                   round_trips(path.string())) {
            out_.files.push_back(path.string());
        } else {
            ++out_.ignored;
        }
    }

  private:
    void visit_folder(const fs::path& folder) {
        std::error_code error;
        const fs::path real = fs::canonical(folder, error);
        // A link back into a folder being walked would never end.
        if (error || std::find(walking_.begin(), walking_.end(), real) != walking_.end()) {
            ++out_.ignored;
            return;
        }
        std::vector<fs::path> entries;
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
        walking_.push_back(real);
        for (const fs::path& entry : entries) visit(entry);
        walking_.pop_back();
    }

    DropWalk& out_;
    const std::function<void()>& tick_;
    QElapsedTimer clock_;
    std::vector<fs::path> walking_;  // the folders from the dropped one down to this one
};

}  // namespace

DropWalk walk_drop(const std::vector<std::string>& paths, const std::function<void()>& tick) {
    DropWalk out;
    Walker walker(out, tick);
    for (const std::string& path : paths) walker.visit(fs::path(path));
    return out;
}

}  // namespace tonnelix
