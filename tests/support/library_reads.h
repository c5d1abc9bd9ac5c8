#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/song_library.h"
#include "store/library_store.h"

namespace tonnelix::test_support {

// Every title the store's file holds now, as the program reads them (UTF-8 text only), in the
// engine's order; throws DatabaseError as the program's read does.
inline std::vector<std::string> all_titles(LibraryStore& store) {
    std::vector<std::string> titles;
    const std::unique_ptr<TitleReader> reader = store.title_reader();
    while (reader->read(4096, [&](std::string_view title) { titles.emplace_back(title); })) {
    }
    return titles;
}

// Every title the library holds once loaded, in its order, as the list shows them.
inline std::vector<QString> titles_of(SongLibrary& songs) {
    songs.wait_until_loaded();
    std::vector<QString> all;
    all.reserve(songs.size());
    for (std::size_t row = 0; row < songs.size(); ++row) all.push_back(songs.title(row));
    return all;
}

// The titles the library finds for `query` once loaded, as the list shows them.
inline std::vector<QString> titles_matching(SongLibrary& songs, const QString& query) {
    songs.wait_until_loaded();
    std::vector<std::uint32_t> rows;
    songs.rows_matching(query, 0, rows);
    std::vector<QString> shown;
    shown.reserve(rows.size());
    for (std::uint32_t row : rows) shown.push_back(songs.title(row));
    return shown;
}

// The filter in its plainest form, to hold the program's against: the positions, in order, of
// the lower-cased titles that contain `query` (already lower-cased); the empty query matches all.
inline std::vector<int> matching_rows(const std::vector<QString>& lowered_titles,
                                      const QString& query) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < lowered_titles.size(); ++i) {
        if (query.isEmpty() || lowered_titles[i].contains(query)) rows.push_back(int(i));
    }
    return rows;
}

}  // namespace tonnelix::test_support
