// The drop walk over trees made from arbitrary bytes: folders, files with any byte in their names
// and links to anything in the tree, loops and diamonds among them. The walk ends, lists each
// entry of the tree at most once (each folder is walked once, however many links lead to it), and
// only regular files inside the tree with an audio ending.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "library/audio_formats.h"
#include "library/drop_walk.h"

namespace fs = std::filesystem;

namespace {

std::string root;

// A name of 1 to 8 bytes from the input: no separator, no NUL, not "." or "..", and now and then
// an audio ending so that files are kept.
std::string take_name(const uint8_t*& p, const uint8_t* end) {
    std::string name;
    const std::size_t length = p < end ? 1 + (*p++ % 8) : 1;
    while (name.size() < length && p < end) {
        const char c = static_cast<char>(*p++);
        if (c != '/' && c != '\0') name.push_back(c);
    }
    if (name.empty() || name == "." || name == "..") name = "n";
    if (p < end) {
        static const char* const endings[] = {"", ".mp3", ".FLAC", ".wav", ".txt", ".Wav"};
        name += endings[*p++ % 6];
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    root = "/tmp/tonnelix-fuzz-walk-XXXXXX";
    if (!mkdtemp(root.data())) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path tree = fs::path(root) / "t";
    std::error_code ignored;
    fs::remove_all(tree, ignored);
    fs::create_directory(tree);
    std::vector<fs::path> nodes{tree};  // the folders and files made so far, to put things in
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    while (p + 2 <= end && nodes.size() < 64) {
        const uint8_t op = *p++;
        const fs::path& parent = nodes[*p++ % nodes.size()];
        if (!fs::is_directory(fs::symlink_status(parent))) continue;
        const fs::path made = parent / take_name(p, end);
        switch (op % 4) {
            case 0:
                fs::create_directory(made, ignored);
                break;
            case 1:
            case 2: {
                FILE* f = std::fopen(made.c_str(), "wb");
                if (f) std::fclose(f);
                break;
            }
            case 3: {
                // A link to anything made so far: its own folder, one above, one beside.
                const fs::path& target = nodes[(p < end ? *p++ : 0) % nodes.size()];
                fs::create_symlink(target, made, ignored);
                break;
            }
        }
        if (fs::exists(fs::symlink_status(made))) nodes.push_back(made);
    }

    const tonnelix::DropWalk walk = tonnelix::walk_drop({tree.string(), tree.string()});
    const std::string inside = fs::canonical(tree).string() + "/";
    std::set<std::string> listed;
    for (const std::string& file : walk.files) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) std::abort();
        if (!tonnelix::audio_format_of(file)) std::abort();
        if (fs::canonical(file).string().rfind(inside, 0) != 0) std::abort();  // left the tree
        if (!listed.insert(file).second) std::abort();
    }
    // Every listing is one entry made above: a folder walked twice would list its entries again,
    // and links in a diamond would double them level by level.
    if (walk.files.size() >= nodes.size()) std::abort();
    if (walk.cancelled) std::abort();
    return 0;
}
