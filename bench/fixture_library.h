#pragma once
// Libraries as users have them, for the benchmarks: titles of 10 to 80 characters, as the import
// derives them from file names ("Artiste – Album – 07 Titre du morceau", "07 Titre", ...), with
// accents, written into a new library file in one transaction through one prepared statement.
#include <sqlite3.h>

#include <QString>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "store/library_store.h"

namespace tonnelix::bench {

// A random title, the same for the same state of the generator.
inline QString fixture_title(std::mt19937& rng) {
    static const char* const artists[] = {
        "Les Rêveurs", "Zoé Martin",         "Orchestre du Nord", "Hélène et les Garçons",
        "DJ Ökö",      "Marc Lavoie",        "Quatuor Émeraude",  "The Blue Notes",
        "Ana Ríos",    "Brassens Trio",      "Chœur de Lyon",     "Night Drive",
        "Céline Roux", "Kraftwerk Ensemble", "Ours Polaire"};
    static const char* const albums[] = {
        "Été indien",       "Live à l'Olympia", "Greatest Hits",     "Première fois", "Nocturnes",
        "Chansons d'hiver", "Vol. 2",           "Rêves électriques", "Best Of",       "Sessions"};
    static const char* const words[] = {"Titre", "du",     "morceau", "la",     "nuit",     "amour",
                                        "sous",  "pluie",  "Soleil",  "rêve",   "danse",    "été",
                                        "cœur",  "Paris",  "mer",     "Noël",   "toujours", "Blue",
                                        "Love",  "ville",  "à",       "l'aube", "fenêtre",  "Ça",
                                        "va",    "encore", "(remix)", "[live]", "octobre",  "café"};
    auto pick = [&rng](const auto& list) {
        return QString::fromUtf8(
            list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)]);
    };
    const int length = std::uniform_int_distribution<int>(10, 80)(rng);
    const int track = std::uniform_int_distribution<int>(1, 24)(rng);
    QString title;
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0:
            title = pick(artists) + QStringLiteral(" – ") + pick(albums) + QStringLiteral(" – ") +
                    QString::number(track).rightJustified(2, u'0') + QStringLiteral(" ");
            break;
        case 1:
            title = pick(artists) + QStringLiteral(" – ");
            break;
        default:
            title = QString::number(track).rightJustified(2, u'0') + QStringLiteral(" ");
    }
    while (title.size() < length) title += pick(words) + QStringLiteral(" ");
    return title.left(length).trimmed();
}

// Writes `count` songs into a new library at `path`; titles never repeat.
inline void fill_library(const std::string& path, int count) {
    { LibraryStore schema(path); }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open");
    // A fixture: nothing to keep safe from a crash, and the title index wants a large cache.
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO songs (title, file_path) VALUES (?1, ?2)", -1, &insert,
                       nullptr);
    std::mt19937 rng(42);
    std::unordered_set<std::string> made;
    for (int i = 0; i < count;) {
        const std::string title = fixture_title(rng).toStdString();
        if (QString::fromStdString(title).size() < 10 || !made.insert(title).second) continue;
        const std::string file = "/musique/" + title + ".mp3";
        sqlite3_bind_text(insert, 1, title.data(), int(title.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, file.data(), int(file.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        ++i;
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace tonnelix::bench
