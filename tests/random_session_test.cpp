// A long seeded session of random user actions against a small model of what the user did. Give
// TONNELIX_SEED (a number, or "random") to replay a failure or try another session, and
// TONNELIX_ACTIONS to change its length.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "app/startup.h"
#include "library/audio_formats.h"
#include "library/file_presence.h"
#include "library/title_list_model.h"
#include "library/titles.h"
#include "desktop/media_controls.h"
#include "desktop/mpris_player_adaptor.h"
#include "support/app_fixture.h"
#include "support/library_reads.h"
#include "support/list_rows.h"
#include "support/peer_connection.h"
#include "support/typing.h"
#include "support/windows.h"

namespace tonnelix {
namespace {

using namespace test_support;

// The id is predicted by the model, not read back from the database, so comparing the dumps checks
// the numbering of new songs too.
struct Song {
    RowId id;
    QString title;
    QString path;
};

// What the user did, as the database must hold it.
struct Model {
    // Stays in ascending id order, since songs are only appended with a growing number;
    // model_dump() relies on this to match ORDER BY id.
    std::vector<Song> songs;
    std::map<RowId, QString> playlists;
    // Pairs sort by playlist and then song, the order the query asks for, and adding a song twice
    // leaves one pair.
    std::set<std::pair<RowId, RowId>> members;  // (playlist, song)
    // Deleting a song does not lower it: after song 5 is deleted the next one is still 6. Only a
    // restore sets it back, along with the rest of the model.
    RowId next_song = 1;
    RowId next_playlist = 1;

    // The pointer goes into `songs`, so it must not be kept across an insertion or a removal. Null
    // means no such title.
    const Song* song_titled(const QString& title) const {
        for (const Song& s : songs) {
            if (s.title == title) return &s;
        }
        return nullptr;
    }
    // A song whose file is gone takes the path of a new file with its title: found again.
    bool finds_again(const QString& title, const QString& path) {
        // Changes the model as well as answering. Titles are unique here, so the first match
        // decides: the same path, or an old file that still exists, gives false; otherwise the
        // song keeps its id, and with it its playlists, and only the path changes. If
        // /musique/rock.mp3 is missing, importing /a.b/rock.wav moves the song "rock" there.
        for (Song& s : songs) {
            if (s.title != title) continue;
            if (s.path == path || !file_is_missing(s.path.toStdString())) return false;
            s.path = path;
            return true;
        }
        return false;
    }
    // Knows current paths only: once finds_again() has moved a song, the path an older window
    // remembers finds nothing.
    const Song* song_at(const QString& path) const {
        for (const Song& s : songs) {
            if (s.path == path) return &s;
        }
        return nullptr;
    }
    std::optional<RowId> playlist_named(const QString& name) const {
        for (const auto& [id, n] : playlists) {
            if (n == name) return id;
        }
        return std::nullopt;
    }
};

// Every row of the three tables, read by a connection of the test's own.
std::string database_dump(const std::string& file) {
    // A separate connection sees only what has been committed, so a change left in an open
    // transaction would show up as a difference.
    PeerConnection db(file, /*read_only=*/true);
    std::string out;
    for (const char* sql : {"SELECT id, title, file_path FROM songs ORDER BY id",
                            "SELECT id, name FROM playlists ORDER BY id",
                            "SELECT playlist_id, song_id FROM playlist_songs ORDER BY 1, 2"}) {
        out += db.dump(sql) + "--\n";
    }
    return out;
}

// Must follow the text format of PeerConnection::dump() exactly, with a bar after every field,
// because the two dumps are compared as strings. Song 1 "rock" gives "1|rock|/musique/rock.mp3|".
std::string model_dump(const Model& m) {
    std::ostringstream out;
    for (const Song& s : m.songs) {
        out << s.id << '|' << s.title.toStdString() << '|' << s.path.toStdString() << "|\n";
    }
    out << "--\n";
    for (const auto& [id, name] : m.playlists) out << id << '|' << name.toStdString() << "|\n";
    out << "--\n";
    for (const auto& [p, s] : m.members) out << p << '|' << s << "|\n";
    out << "--\n";
    return out.str();
}

// Each do_ method performs one action through the interface, makes the same change to `model`, and
// lists in `expected` the boxes it should bring up. The test's loop then compares the boxes with
// `expected` and the whole database with the model. Windows are recorded with the data they were
// opened on, because actions in an old window work from that data and not from the present state.
class RandomSessionTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // A fixed seed by default, so every run checks the same session; TONNELIX_SEED=random
        // draws a new one (printed at the end, and with any failure).
        const char* seed_text = std::getenv("TONNELIX_SEED");
        if (!seed_text) {
            seed = 20261216;
        } else if (std::string(seed_text) == "random") {
            seed = std::random_device{}();
        } else {
            seed = static_cast<unsigned>(std::stoul(seed_text));
        }
        // Every choice draws from this one engine, so adding, removing or reordering a single draw
        // changes the rest of the session for a given seed.
        rng.seed(seed);
        const char* count_text = std::getenv("TONNELIX_ACTIONS");
        actions = count_text ? std::stoi(count_text) : 20000;
        for (int i = 0; i < 3; ++i) {  // a few files that really play
            std::string file = path("Vrai " + std::to_string(i) + ".wav");
            std::filesystem::copy_file(fixture("tone_half_second.wav"), file);
            // expect_playback_of() takes this list as the files that play: the other imported
            // names are made up, and the files do_drop() writes are empty.
            playable << QString::fromStdString(file);
        }
        start();
        root->show();
        controls = std::make_unique<MediaControls>(*app->commands);
    }
    void TearDown() override {
        // Built on app->commands, so it goes before the base class takes the application down.
        controls.reset();
        AppTest::TearDown();
    }

    // Gives 0 to n - 1, so n must be at least 1; callers check for an empty list first. The
    // standard leaves the distribution's method open, so another standard library may play a
    // different session from the same seed.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return pick(100) < percent; }

    // The pool is small on purpose of collisions: with 12 names, half of them bare and half with a
    // number from 0 to 39, titles soon come round again in another folder or with another ending.
    // The bounds given to pick() must stay equal to the array lengths.
    QString random_path() {
        if (chance(15)) return playable[pick(playable.size())];
        static const char* names[] = {
            "Chanson",          "Été",        "rock", "Rock",         "x'); DROP TABLE songs;--",
            "🎸 riff",           "01. Intro",  ".mp3", "Deux\nlignes", "Live.at.home",
            "l'ombre \"dite\"", "\u200Fمرحبا"};
        static const char* endings[] = {".mp3", ".flac", ".wav", ".WAV"};
        static const char* folders[] = {"/musique/", "C:\\Musique\\", "/a.b/"};
        QString name = QString::fromUtf8(names[pick(12)]);
        if (chance(50)) name += QString::number(pick(40));
        return QString::fromUtf8(folders[pick(3)]) + name + endings[pick(4)];
    }

    // Covers a cancel, an empty reply, a name already in use, quotes, accents, a very long name
    // and blanks. The default draws from only 30 names, so that clashes also arise without case 2.
    std::optional<QString> random_answer() {
        switch (pick(8)) {
            case 0:
                return std::nullopt;
            case 1:
                return QString();
            case 2:
                if (!model.playlists.empty()) {
                    auto it = model.playlists.begin();
                    // A map has no index, so the iterator is stepped to the chosen entry.
                    std::advance(it, pick(int(model.playlists.size())));
                    return it->second;
                }
                return QString("P");
            case 3:
                return QString("nom 'quoté' \"deux\"");
            case 4:
                return QString::fromUtf8("Été à Noël");
            case 5:
                return QString(10000, QLatin1Char('x'));
            case 6:
                return QString("   ");
            default:
                return QString("P%1").arg(pick(30));
        }
    }

    // Order matters: the boxes shown must match this list one for one, in the order the action
    // raises them.
    void expect_message(MessageKind kind, const QString& text) {
        expected.push_back({kind, kind == MessageKind::error ? "Erreur" : "Succès", text});
    }

    // The windows of a kind, with what each was opened on.
    struct PlaylistsWindow {
        // Turns null by itself when the window is destroyed, which is how closed windows are
        // noticed.
        QPointer<QWidget> window;
        // The rows show names only; this gives the identifier each name had when the window
        // opened.
        std::vector<PlaylistRow> snapshot;
    };
    struct PlaylistWindow {
        QPointer<QWidget> window;
        RowId playlist;
        std::vector<SongRow> tracks;
    };

    // Records the windows an action opened, with the snapshots they read (nothing changes
    // between their opening and the action's end).
    void note_new_windows(std::optional<RowId> playlist_opened) {
        // A window not yet recorded must come from the action just done, so reading the store now
        // gives the same rows the window read. Called any later, the snapshot could differ from
        // what is shown.
        for (QWidget* w : windows_titled(root, "Mes Playlists")) {
            bool known = false;
            for (auto& k : playlists_windows) known = known || k.window == w;
            if (!known) playlists_windows.push_back({w, store->all_playlists()});
        }
        for (QWidget* w : windows_titled(root, "Playlist")) {
            bool known = false;
            for (auto& k : playlist_windows) known = known || k.window == w;
            // The title does not tell which playlist a window shows, so the action has to pass it
            // in.
            if (!known && playlist_opened) {
                playlist_windows.push_back(
                    {w, *playlist_opened, store->playlist_tracks(*playlist_opened)});
            }
        }
        // Dropping destroyed windows after each action lets the do_ methods use whichever entry
        // they pick without testing it for null.
        std::erase_if(playlists_windows, [](auto& k) { return k.window.isNull(); });
        std::erase_if(playlist_windows, [](auto& k) { return k.window.isNull(); });
    }

    void do_import() {
        QStringList paths;
        for (int i = pick(4) + 1; i > 0; --i) paths << random_path();
        // The paths are drawn even when the dialog is to be cancelled; an empty list is the
        // cancel.
        dialogs.file_answers.push_back(chance(10) ? QStringList() : paths);
        bool cancelled = dialogs.file_answers.back().isEmpty();
        app->import_button->click();
        if (cancelled) return;
        int found_again = 0;
        // Files are taken one by one, each seeing the effect of those before it. If one batch
        // holds /musique/rock.mp3 and /a.b/rock.wav and neither exists, the first adds "rock" and
        // the second counts as found again, with no error box.
        for (const QString& p : paths) {
            QString title = title_from_path(p);
            // Has to come before the song_titled() test, which is true for a found-again song as
            // well and would turn it into a refusal.
            if (model.finds_again(title, p)) {
                ++found_again;
            } else if (model.song_titled(title)) {
                expect_message(MessageKind::error, "Cette chanson est déjà dans la bibliothèque.");
            } else {
                model.songs.push_back({model.next_song++, title, p});
            }
        }
        // One box for the whole batch, after the error boxes of the single files.
        if (found_again > 0) {
            expect_message(MessageKind::information,
                           QStringLiteral("Chansons retrouvées : %1").arg(found_again));
        }
    }

    void do_search() {
        // In the other cases the earlier text stays, so queries grow and the filter also narrows
        // the rows later actions can pick.
        if (chance(30)) app->search_entry->clear();
        if (chance(70)) {
            type_text(app->search_entry, QString::fromUtf8(chance(50) ? "é" : "o"));
        } else {
            QTest::keyClick(app->search_entry, chance(50) ? Qt::Key_Backspace : Qt::Key_Shift);
        }
        QStringList expected_rows;
        QString query = lower_case(app->search_entry->text());
        // The titles come from the store, in its order, so the list is checked for order as well
        // as content. An empty query is contained in every title and keeps them all.
        for (const std::string& t : test_support::all_titles(*store)) {
            QString title = QString::fromStdString(t);
            if (lower_case(title).contains(query)) expected_rows << title;
        }
        ASSERT_EQ(list_rows(app->library_listbox), expected_rows);
    }

    // Counts the rows listed at present; -1 tells the caller there is nothing to act on.
    int random_library_row() {
        int rows = app->library_model->rowCount();
        return rows == 0 ? -1 : pick(rows);
    }

    void do_library_menu() {
        int row = random_library_row();
        if (row < 0) return;
        // Read before the menu acts, since a deletion changes what stands at this row.
        QString title = app->library_model->title(row);
        right_press(app->library_listbox, row_y(app->library_listbox, row));
        QMenu* menu = shown_menu(root);
        ASSERT_NE(menu, nullptr);
        switch (pick(3)) {
            case 0:
                choose(menu, "Lire la musique");
                expect_playback(title);
                break;
            case 1:
                choose(menu, "Supprimer de la bibliothèque");
                // Only the song leaves the model. Its pairs in `members` stay, as the
                // playlist_songs table is expected to keep them; deleting a playlist, by contrast,
                // takes its pairs along.
                std::erase_if(model.songs, [&](const Song& s) { return s.title == title; });
                expect_message(MessageKind::information, "Chanson supprimée de la bibliothèque.");
                break;
            default:
                choose(menu, "Ajouter à une playlist");
                // The song's id is kept with the chooser because the song may be removed while the
                // chooser is still open.
                choosers.push_back({windows_titled(root, "Choisir une Playlist").back(),
                                    model.song_titled(title)->id});
        }
    }

    void expect_playback(const QString& title) {
        if (const Song* song = model.song_titled(title)) expect_playback_of(song->path);
    }
    void expect_playback_of(const QString& file) {
        // Set before the outcome is known: a file that was refused is still the one "Play" tries
        // again.
        last_played = file;
        if (!playable.contains(file)) {
            expect_message(MessageKind::error, "Impossible de lire le fichier : " + file);
        }
    }

    void do_choose() {
        // note_new_windows() does not look after the choosers, so destroyed ones are dropped here
        // before one is picked.
        std::erase_if(choosers, [](auto& c) { return c.first.isNull(); });
        if (choosers.empty()) return;
        auto& [chooser, song_id] = choosers[pick(int(choosers.size()))];
        QListWidget* names = list_in(chooser);
        if (names->count() == 0 || chance(10)) {
            names->setCurrentItem(nullptr);
            chooser->findChild<QPushButton*>()->click();
            return;  // nothing chosen: nothing happens
        }
        names->setCurrentRow(pick(names->count()));
        // The chooser's names date from its opening, and the playlist is looked up by name. If "A"
        // has since become "B", choosing "A" is an error, unless another playlist has taken the
        // name "A", which then gets the song.
        QString name = names->currentItem()->text();
        chooser->findChild<QPushButton*>()->click();
        bool song_there = false;
        for (const Song& s : model.songs) song_there = song_there || s.id == song_id;
        // The song is checked first: when both song and playlist are gone, only the box about the
        // song is expected.
        if (!song_there) {
            expect_message(MessageKind::error, "Cette chanson n'est plus dans la bibliothèque.");
        } else if (auto pid = model.playlist_named(name)) {
            // Adding a song that is already there changes nothing, and the success box comes all
            // the same.
            model.members.insert({*pid, song_id});
            expect_message(MessageKind::information, "Chanson ajoutée à la playlist.");
        } else {
            expect_message(MessageKind::error, "Cette playlist n'existe plus.");
        }
    }

    void do_create() {
        std::optional<QString> name = random_answer();
        // Queued before either button is clicked, because the prompt opens during the click.
        dialogs.text_answers.push_back(name);
        if (!playlists_windows.empty() && chance(50)) {
            for (QPushButton* b : playlists_windows[pick(int(playlists_windows.size()))]
                                      .window->findChildren<QPushButton*>()) {
                if (b->text() == "Créer une Playlist") b->click();
            }
        } else {
            app->create_playlist_button->click();
        }
        if (!name || name->isEmpty()) return;
        if (model.playlist_named(*name)) {
            expect_message(MessageKind::error, "Cette playlist existe déjà.");
        } else {
            // A number is used up only by a creation that succeeds; a refused name leaves the
            // counter alone.
            model.playlists[model.next_playlist++] = *name;
        }
    }

    void do_playlists_window() {
        if (playlists_windows.empty() || chance(20)) {
            app->load_playlist_button->click();
            return;
        }
        PlaylistsWindow& w = playlists_windows[pick(int(playlists_windows.size()))];
        QListWidget* list = list_in(w.window);
        if (list->count() == 0) return;
        int row = pick(list->count());
        QString name = list->item(row)->text();
        RowId id = 0;
        // Names are unique within a snapshot, so the first match is the row's playlist. The
        // identifier still leads to it after a rename made elsewhere.
        for (const PlaylistRow& r : w.snapshot) {
            if (QString::fromStdString(r.name) == name) {
                id = r.id;
                break;
            }
        }
        // 0 opens, 1 deletes, and both 2 and 3 rename, so renames come twice as often as either of
        // the others.
        int choice = pick(4);
        if (choice == 0) {  // open it
            list->setCurrentRow(row);
            QPoint at(5, row_y(list, row));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            // Tells note_new_windows() whose tracks to record for the window this opens.
            opened_playlist = id;
            return;
        }
        right_press(list, row_y(list, row));
        QMenu* menu = shown_menu(root);
        ASSERT_NE(menu, nullptr);
        if (choice == 1) {
            choose(menu, "Supprimer la playlist");
            // Does nothing if the playlist was already deleted through another window; the success
            // box is expected in that case too, with the name from this window's row.
            model.playlists.erase(id);
            std::erase_if(model.members, [&](auto& m) { return m.first == id; });
            expect_message(MessageKind::information,
                           QString("La playlist '%1' a été supprimée.").arg(name));
            return;
        }
        std::optional<QString> new_name = random_answer();
        dialogs.text_answers.push_back(new_name);
        choose(menu, "Renommer la playlist");
        if (!new_name || new_name->isEmpty()) return;
        // Looked up before the model changes, and compared by identifier below, so that giving a
        // playlist its own name again counts as a success.
        auto holder = model.playlist_named(*new_name);
        if (!model.playlists.count(id)) {  // no row to rename, so no conflict either
            expect_message(MessageKind::error, "Cette playlist n'existe plus.");
        } else if (holder && *holder != id) {
            expect_message(MessageKind::error, "Ce nom de playlist existe déjà.");
        } else {
            model.playlists[id] = *new_name;
            expect_message(MessageKind::information,
                           QString("La playlist a été renommée en '%1'.").arg(*new_name));
        }
    }

    void do_playlist_window() {
        if (playlist_windows.empty()) return;
        PlaylistWindow& w = playlist_windows[pick(int(playlist_windows.size()))];
        QListWidget* list = list_in(w.window);
        if (list->count() == 0) return;
        int row = pick(list->count());
        const SongRow* track = nullptr;
        for (const SongRow& t : w.tracks) {
            if (QString::fromStdString(t.title) == list->item(row)->text()) {
                track = &t;
                break;
            }
        }
        ASSERT_NE(track, nullptr);
        if (chance(50)) {
            list->setCurrentRow(row);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, row_y(list, row)));
            // Plays the path the window remembers, even if the song has since left the library or
            // moved to another file.
            expect_playback_of(QString::fromStdString(track->file_path));
            return;
        }
        right_press(list, row_y(list, row));
        QMenu* menu = shown_menu(root);
        ASSERT_NE(menu, nullptr);
        // The handler goes by file path, not by the id in the snapshot. A window that remembers
        // /musique/rock.mp3 finds nothing once "rock" has moved to /a.b/rock.wav.
        const Song* song = model.song_at(QString::fromStdString(track->file_path));
        choose(menu, "Supprimer de la playlist");
        if (!song) {
            // No box appears in this case; the count is compared with the captured error output at
            // the end of the session.
            ++expected_reports;  // no song has that file any more: the handler stops, reported
            return;
        }
        // If the song was deleted and imported again from the same path, it has a new id: unless
        // that one was added too, no pair goes, yet the success box still appears.
        model.members.erase({w.playlist, song->id});
        expect_message(MessageKind::information, "Chanson supprimée de la playlist.");
        // A removal opens a fresh window on the same playlist, which has to be recorded.
        opened_playlist = w.playlist;
    }

    void do_player() {
        switch (pick(5)) {
            case 0: {
                // Must be read before the press, which changes whether the player is playing.
                bool replays =
                    !app->player->playing() && last_played;  // "Play" starts the track again
                app->player_screen()->press_play_button();
                if (replays) expect_playback_of(*last_played);
                break;
            }
            case 1:
                // With no track the stream refuses the seek and the handler reports it, as
                // designed.
                if (app->player->playing() && audio->is_active()) {
                    app->player_screen()->move_slider(QAbstractSlider::SliderPageStepAdd);
                }
                break;
            case 2:
                app->player_screen()->press_back_button();
                break;
            case 3:
                app->go_to_player_button->click();
                break;
            default: {
                int row = random_library_row();
                if (row < 0) return;
                QString title = app->library_model->title(row);
                app->library_listbox->setCurrentIndex(app->library_model->index(row));
                QTest::mouseDClick(app->library_listbox->viewport(), Qt::LeftButton, {},
                                   QPoint(5, row_y(app->library_listbox, row)));
                expect_playback(title);
            }
        }
    }

    // A folder dropped from a file manager: its audio files come in, walked depth first with each
    // folder's entries in byte order, the titles already there refused, the rest ignored, and one
    // box sums it up when anything was refused or ignored.
    void do_drop() {
        static const char* names[] = {"Alpha", "beta", "Été", "x'y", "01. Intro", "Zeta"};
        static const char* endings[] = {".mp3", ".FLAC", ".wav", ".txt", ""};
        // A new folder for each drop, so files from an earlier drop are not walked again.
        const std::string top = path("depots/" + std::to_string(++drops));
        std::vector<std::string> walk;  // the files the walk keeps, in its order
        int ignored = 0;
        // A std::function because the lambda calls itself for the subfolder.
        std::function<void(const std::string&, int)> make = [&](const std::string& folder,
                                                                int depth) {
            std::filesystem::create_directories(folder);
            std::set<std::string> entries;
            for (int i = pick(5); i > 0; --i) {
                entries.insert(std::string(names[pick(6)]) + endings[pick(5)]);
            }
            // Only the top folder can get a subfolder, so the tree is at most two levels deep.
            if (depth == 0 && chance(40)) entries.insert("sous");
            for (const std::string& name : entries) {  // a set: byte order, as the walk sorts
                const std::string entry = folder + "/" + name;
                // Going down in the middle of the loop puts the subfolder's files at its place in
                // byte order: after "beta.mp3", before "x'y.mp3" and "Été.mp3", whose first byte
                // is above ASCII. New songs are numbered in that order.
                if (name == "sous") {
                    make(entry, depth + 1);
                    continue;
                }
                std::ofstream(entry) << "";
                // The name alone decides: these files are empty and still count as audio.
                if (audio_format_of(name)) {
                    walk.push_back(entry);
                } else {
                    ++ignored;
                }
            }
        };
        make(top, 0);
        app->drop_files({QUrl::fromLocalFile(QString::fromStdString(top))});
        int added = 0, found_again = 0, refused = 0;
        for (const std::string& file : walk) {
            const QString p = QString::fromStdString(file);
            const QString title = title_from_path(p);
            if (model.song_titled(title)) {
                // finds_again() is called once, and its answer picks the counter to raise.
                ++(model.finds_again(title, p) ? found_again : refused);
                ++model.next_song;  // an insert the engine ignored still took its number
            } else {
                model.songs.push_back({model.next_song++, title, p});
                ++added;
            }
        }
        // A drop that only added songs, or an empty folder, brings up no box.
        if (refused == 0 && ignored == 0 && found_again == 0) return;
        // Carries its own line break, so that the whole line vanishes from the box when nothing
        // was found again.
        const QString found = found_again > 0
                                  ? QStringLiteral("Chansons retrouvées : %1\n").arg(found_again)
                                  : QString();
        // It is an error only when nothing came in. Two songs added beside one .txt file give an
        // information box with 2 added, 0 already there and 1 ignored.
        expect_message(added + found_again > 0 ? MessageKind::information : MessageKind::error,
                       QStringLiteral("Chansons ajoutées : %1\n%2Déjà dans la bibliothèque : "
                                      "%3\nFichiers ignorés : %4")
                           .arg(added)
                           .arg(found)
                           .arg(refused)
                           .arg(ignored));
    }

    // Another program (the sqlite3 shell, a process of its own) adds a song; the list shows it at
    // its next refill.
    void do_second_writer() {
        // Not set back by a restore, so a title never repeats and the insert cannot clash with an
        // earlier one.
        const int n = ++other_program_songs;
        const std::string title = "Autre programme " + std::to_string(n);
        const std::string file = "/autre/" + std::to_string(n) + ".mp3";
        QProcess other;
        // The shell waits up to two seconds for a lock held by the application before it gives up.
        other.start(QStringLiteral("sqlite3"),
                    {"-cmd", ".timeout 2000", QString::fromStdString(path("tonnelix.db")),
                     QString::fromStdString("INSERT INTO songs (title, file_path) VALUES ('" +
                                            title + "', '" + file + "')")});
        // Also false when the program could not be started at all.
        ASSERT_TRUE(other.waitForFinished(10000)) << "sqlite3 is missing";
        ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
        // The database picks the id, so this checks that numbering goes on across programs.
        model.songs.push_back(
            {model.next_song++, QString::fromStdString(title), QString::fromStdString(file)});
    }

    // Any program on the session bus may call with nonsense: nothing changes, and no box.
    void do_bus_calls() {
        auto* adaptor = controls->findChild<MprisPlayerAdaptor*>();
        ASSERT_NE(adaptor, nullptr);
        switch (pick(5)) {
            case 0:
                adaptor->OpenUri(QStringLiteral("http://example.org/a.mp3"));
                break;
            case 1:
                adaptor->OpenUri(QStringLiteral("file:///absent/%E9t%E9.mp3"));
                break;
            case 2:
                adaptor->OpenUri(QStringLiteral("::%%"));
                break;
            case 3:
                adaptor->SetPosition(QDBusObjectPath(QStringLiteral("/org/tonnelix/track/other")),
                                     -5);
                break;
            default:
                // Both values lie outside the range 0 to 1, one on each side.
                adaptor->set_volume(chance(50) ? -1.0 : 7.0);
        }
        // Lets queued work run now, so that a box raised by the call would be counted against this
        // action and not the next.
        settle();
    }

    // The user keeps a copy of the library and later puts it back in place of the file, with the
    // secondary windows closed (their snapshots name rows of the other file): the program
    // follows the file at the path and says so once.
    void do_backup_or_restore() {
        // Calls alternate: one makes the copy, the next puts it back, and the one after that
        // copies anew.
        if (!backup) {
            PeerConnection db(path("tonnelix.db"));
            // VACUUM INTO refuses a target file that already has content.
            std::filesystem::remove(path("copie.db"));
            ASSERT_EQ(db.exec("VACUUM INTO '" + path("copie.db") + "'"), "");
            backup = model;
            return;
        }
        for (const char* t : {"Mes Playlists", "Playlist", "Choisir une Playlist"}) {
            for (QWidget* w : windows_titled(root, t)) w->close();
        }
        settle();
        // Nothing was opened; this drops the records of the windows just closed, whose identifiers
        // belong to the file about to be replaced.
        note_new_windows(std::nullopt);
        std::filesystem::rename(path("copie.db"), path("tonnelix.db"));
        app->follow_library_file();
        expect_message(MessageKind::error,
                       QStringLiteral("La bibliothèque a été déplacée ou remplacée : %1")
                           .arg(QString::fromStdString(path("tonnelix.db"))));
        // The two counters go back with the rows, so identifiers given out since the copy are used
        // again.
        model = *backup;
        backup.reset();
    }

    void do_close_a_window() {
        std::vector<QWidget*> open;
        for (const char* t : {"Mes Playlists", "Playlist", "Choisir une Playlist"}) {
            for (QWidget* w : windows_titled(root, t)) open.push_back(w);
        }
        if (open.empty()) return;
        open[pick(int(open.size()))]->close();
        // Lets the window be destroyed, so that its QPointer is null when note_new_windows() runs
        // after the action.
        settle();
    }

    unsigned seed = 0;
    int actions = 0;
    std::mt19937 rng;
    QStringList playable;
    Model model;
    // Emptied before each action, unlike `expected_reports`, which adds up over the whole session.
    std::vector<ShownMessage> expected;
    int expected_reports = 0;
    std::optional<RowId> opened_playlist;
    std::optional<QString> last_played;
    std::vector<PlaylistsWindow> playlists_windows;
    std::vector<PlaylistWindow> playlist_windows;
    std::vector<std::pair<QPointer<QWidget>, RowId>> choosers;
    std::unique_ptr<MediaControls> controls;
    int other_program_songs = 0;
    int drops = 0;
    std::optional<Model> backup;  // what the library held when the user copied it
};

TEST_F(RandomSessionTest, TheDatabaseAlwaysHoldsWhatTheUserDid) {
    static const char* names[] = {"import", "search",        "library menu", "chooser",
                                  "create", "playlists",     "playlist",     "player",
                                  "close",  "other program", "bus",          "backup or restore",
                                  "drop"};
    std::deque<std::string> recent;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < actions; ++i) {
        // The later kinds come seldom: another program, a bus peer, a file put back.
        int kind = chance(8) ? 9 + pick(4) : pick(9);
        // Noted before the action runs, so that the last entry of a failure's trail is the action
        // that failed.
        recent.push_back(std::to_string(i) + " " + names[kind]);
        if (recent.size() > 12) recent.pop_front();
        std::size_t messages_before = dialogs.messages.size();
        expected.clear();
        opened_playlist.reset();
        switch (kind) {
            case 0:
                do_import();
                break;
            case 1:
                do_search();
                break;
            case 2:
                do_library_menu();
                break;
            case 3:
                do_choose();
                break;
            case 4:
                do_create();
                break;
            case 5:
                do_playlists_window();
                break;
            case 6:
                do_playlist_window();
                break;
            case 7:
                do_player();
                break;
            case 8:
                do_close_a_window();
                break;
            case 9:
                do_second_writer();
                break;
            case 10:
                do_bus_calls();
                break;
            case 11:
                // About one action in 250 gets here, which makes some 80 copies and restores in
                // the default 20000 actions.
                if (chance(20)) do_backup_or_restore();
                break;
            default:
                do_drop();
        }
        note_new_windows(opened_playlist);
        std::string trail;
        for (const std::string& r : recent) trail += r + "; ";
        // A file that will not play is refused by the sound thread, its box a moment later; the
        // comparison below says what did not come.
        (void)QTest::qWaitFor(
            [&] { return dialogs.messages.size() - messages_before >= expected.size(); }, 3000);
        // Takes everything shown since the action began, so a box too many fails the comparison
        // just as a missing one does.
        std::vector<ShownMessage> shown(dialogs.messages.begin() + long(messages_before),
                                        dialogs.messages.end());
        // An ASSERT inside a do_ method leaves only that method; this check ends the session
        // before the model and the application drift further apart.
        ASSERT_FALSE(HasFatalFailure()) << "seed " << seed << ", last actions: " << trail;
        ASSERT_EQ(shown, expected) << "seed " << seed << ", last actions: " << trail;
        // Compares all three tables after every action, so a wrong write is caught at the step
        // that made it.
        ASSERT_EQ(database_dump(path("tonnelix.db")), model_dump(model))
            << "seed " << seed << ", last actions: " << trail;
        if (i % 50 == 0) QTest::qWait(1);  // let the timers and the mixer run now and then
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    int reports = 0;
    for (std::size_t at = err.find("Exception in Tonnelix callback"); at != std::string::npos;
         at = err.find("Exception in Tonnelix callback", at + 1)) {
        ++reports;
        // 56 is the length of the text compared, and has to change with it. A report from any
        // other handler fails here, even if the total happens to agree.
        EXPECT_EQ(err.compare(at, 56, "Exception in Tonnelix callback remove_song_from_playlist"),
                  0)
            << "seed " << seed << ": " << err.substr(at, 200);
    }
    EXPECT_EQ(reports, expected_reports) << "seed " << seed;
    std::cout << "seed " << seed << ": " << actions << " actions, " << model.songs.size()
              << " songs, " << model.playlists.size() << " playlists\n";
}

}  // namespace
}  // namespace tonnelix
