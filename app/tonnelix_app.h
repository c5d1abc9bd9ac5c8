#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <memory>
#include <optional>
#include <random>
#include <stop_token>

#include "app/main_window.h"
#include "desktop/commands.h"
#include "library/library_list_view.h"
#include "library/song_library.h"
#include "store/library_store.h"
#include "ui/busy.h"
#include "ui/dialogs.h"

class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;
class QUrl;

namespace tonnelix {

class AudioOutput;
class Player;
class PlayerScreen;
class SongPresence;

class TitleListModel;
struct RowMenuPlace;

// The application: the main window with the library screen's widgets and the player screen (a
// widget of its own, which owns its widgets), all user-interface state and every operation.
// Members are defined in the folder of the feature they belong to; each group below names the
// file that defines it.
class TonnelixApp {
  public:
    // app/tonnelix_app.cpp: the main window and its library screen.
    // Builds the library screen, the hidden player screen and the context menu on `root`, starts
    // the title animation and fills the list; throws when the first read of the library fails.
    // With `first_frame_first`, what the window's first frame does not show is held from the
    // start, until wait_for_first_frame lets it go after that frame.
    TonnelixApp(MainWindow* root, LibraryStore& store, AudioOutput& audio, Dialogs& dialogs,
                bool first_frame_first = false);
    ~TonnelixApp();
    TonnelixApp(const TonnelixApp&) = delete;
    TonnelixApp& operator=(const TonnelixApp&) = delete;
    // Shows every title of the library in the list, in the database's order.
    void load_library();
    // Start-up's, once the window is shown (made with `first_frame_first`): what its first frame
    // does not show waits for that frame (ui/first_frame.h), so that none of it delays it: the
    // rows read beyond the first ones, and the first look at which files of the rows in view
    // are missing. The title, the logo and the first rows are in the frame.
    void wait_for_first_frame();
    // When the file at the library's path is no longer the one open (moved, deleted, replaced by
    // a backup), writes nothing more to the old one, opens what is at the path now (a new library
    // if nothing is), shows it and says so in one box; nothing otherwise. What cannot be opened
    // gets the read failure's box, once, and is tried again at each later call. Runs before every
    // write refused for that reason, and whenever the window is activated.
    void follow_library_file();
    // Shuts the audio output down, closes the database, then destroys the main window with
    // every window opened from it and ends the event loop. Asked while a handler runs a loop of
    // its own (a drop, an import, a box), it asks that one to stop and follows once it has ended.
    void on_close();
    // True once a close waits for a running handler: walks and imports stop at their next step.
    bool closing() const { return close_pending_; }

    // app/title_colour.cpp
    // Draws a new title colour and runs again 150 ms after it ends, for the window's life.
    void animate_title_multicolor();

    // library/import.cpp
    // Asks for audio files and adds each, in turn, committing each before the next; a title
    // already in the library gets the error box in its place and the import goes on.
    void import_songs();
    // Refills the list during an import and lays it out at once, so that whoever paces the
    // refills times what they cost the view as well.
    void refill_while_importing();

    // library/drop.cpp
    // Imports dropped local files and folders (walked recursively, see walk_drop) in batches of
    // one transaction each, then sums up what was refused or ignored in one box; a URL that is
    // not local gets the error box and nothing is imported.
    void drop_files(const QList<QUrl>& urls);

    // library/search.cpp
    // Shows the titles whose lower-cased form contains the search field's lower-cased text.
    void search_songs();

    // library/context_menu.cpp: the library menu and the playlist chooser.
    // Posts the library menu for the place's row, which becomes the current row; on an empty
    // list, a diagnostic line and no menu.
    void show_right_click_menu(const RowMenuPlace& place);
    // Opens a playlist chooser for the menu's song.
    void add_to_playlist();
    // Removes the menu's song from the library (its playlist rows stay) and confirms.
    void remove_from_library();
    // Adds the chooser's current playlist to the song and confirms; a song or playlist gone since
    // the chooser opened gets an error box and nothing is added.
    void confirm_add_to_playlist(QListWidget* listbox, RowId song_id);

    // playback/app_playback.cpp: the application's playback operations, short calls into Player.
    // The track's length in seconds, or 0 with a diagnostic line when it cannot be read (0 with
    // none once `stop` is asked). Static: the player calls it off the event loop.
    static double get_audio_duration(const QString& file_path, std::stop_token stop = {});
    // Shows the player screen; playback is untouched.
    void show_player();
    // Shows the library screen; playback is untouched.
    void show_library();
    // Plays the library list's selected title.
    void select_song();
    // Plays the library song with this title, if there is one.
    void play_song_by_title(const QString& title);
    // Stops what plays, shows the player screen and starts the file; a file that cannot be played
    // gets the error box and leaves the player idle.
    void play_song(const QString& file_path, const QString& title);
    // (Re)starts the one progress loop with a tick now.
    void update_progress();

    // playlists/playlists_window.cpp
    // Asks for a name and adds the playlist, then opens a playlists window; a name in use gets
    // the error box and no window.
    void create_playlist();
    // Opens a new "Mes Playlists" window over a snapshot of every playlist.
    void view_playlists();
    // Posts the playlist menu for the place's row; on a list with no rows, a diagnostic line.
    void show_playlist_right_click_menu(const RowMenuPlace& place, QListWidget* listbox);
    // Deletes the playlist with its tracks, confirms by its name, opens a new playlists window.
    void delete_playlist(RowId playlist_id, const QString& playlist_name);
    // Asks for a new name and renames the playlist, then opens a new window; a name in use or a
    // playlist deleted since gets an error box instead.
    void rename_playlist(RowId playlist_id);

    // playlists/import_export.cpp: playlist files, to and from other players.
    // Asks for an M3U file and makes a playlist of the songs it names, adding to the library
    // those it lacks, in one change; says what was found and missing, then opens a playlists
    // window. A file that names no song gets the error box and nothing is made.
    void import_playlist();
    // Asks where to save the playlist and writes it there whole as an extended M3U, or says why
    // it could not.
    void export_playlist(RowId playlist_id, const QString& playlist_name);

    // playlists/playlist_window.cpp
    // Opens the playlist of the list's selected row in a playlist window.
    void open_playlist_from_listbox(QListWidget* listbox);
    // Records the playlist as the one opened last and opens a new "Playlist" window over a
    // snapshot of its tracks.
    void open_playlist(RowId playlist_id);
    // The record of the playlist opened last; no value before the first.
    void set_active_playlist_id(RowId playlist_id);
    std::optional<RowId> get_active_playlist_id() const;
    // Plays the list's selected track from the path its row carries.
    void select_playlist_song(QListWidget* listbox);
    // Posts the track menu for the place's row, acting on the window's own playlist; on a list
    // with no rows, a diagnostic line and no menu.
    void show_playlist_song_right_click_menu(const RowMenuPlace& place, QListWidget* listbox,
                                             RowId playlist_id);
    // Takes the song with this path out of the playlist, confirms, and opens that playlist anew.
    void remove_song_from_playlist(const QString& song_path, RowId playlist_id);

    // Dependencies, process-wide.
    QPointer<MainWindow> root;
    LibraryStore& store;
    AudioOutput& audio;
    // The handlers running a loop of their own, their dialogs among them.
    Busy busy;

  private:
    CountedDialogs counted_dialogs_;  // the dialogs given, counted in `busy`

  public:
    Dialogs& dialogs;
    SongLibrary
        songs;  // every write to songs goes through here, so the titles it holds are current

    // Playback: its state, the progress loop and the audio calls; the player screen watches it.
    std::unique_ptr<Player> player;
    // The one table that every command from outside the handlers goes through: the window's
    // keys and the player screen's asks, the media controls and keys, what a second start hands
    // over (desktop/commands.h).
    std::unique_ptr<CommandTable> commands;

    // Library screen.
    QFrame* main_frame = nullptr;
    QLabel* title_label = nullptr;
    QLabel* logo_label = nullptr;  // only when the logo loaded
    QImage logo_image;
    QPixmap logo_photo;
    QPushButton* import_button = nullptr;
    QLineEdit* search_entry = nullptr;  // holds the search text itself
    LibraryListView* library_listbox = nullptr;
    TitleListModel* library_model = nullptr;
    QMenu* right_click_menu = nullptr;
    QFrame* playlist_frame = nullptr;
    QPushButton* create_playlist_button = nullptr;
    QPushButton* load_playlist_button = nullptr;
    QPushButton* go_to_player_button = nullptr;

    // The player screen, a view of `player`; tests drive it as a user does.
    PlayerScreen* player_screen() const { return player_frame; }

  private:
    // app/tonnelix_app.cpp
    void build_library_screen();
    void load_logo_label(QBoxLayout* layout);
    // app/title_colour.cpp
    // Starts the title's chain again if it rested while no one could see it and now can be.
    void wake_title();
    // True while the library screen is shown in a window that is in sight.
    bool title_in_sight() const;
    // library/context_menu.cpp
    void build_right_click_menu();
    // library/library_keys.cpp
    void bind_library_keys();
    // library/drop.cpp
    void accept_drops();
    // playback/app_player_screen.cpp
    // Places the player screen, hidden, and has its way back to the library shown; its other
    // asks are the window's commands (desktop/window_keys.h).
    void build_player_screen();
    // Shows a box when a track would not play or the sound output went away.
    void report_player_failures();
    PlayerScreen* player_frame = nullptr;  // beside main_frame in the window, one of them shown
    SongPresence* presence_ = nullptr;     // the library list's marks of missing files

    bool close_pending_ = false;
    std::optional<RowId> active_playlist_id_;
    QPointer<QWidget> library_focus_;  // the library screen's control that had the focus last
    QString menu_title_;               // the title the library menu was posted for

    std::mt19937 colour_rng_;
    bool title_resting_ = false;     // the library screen was hidden: the title's chain waits
    QTimer* title_timer_ = nullptr;  // the title's chain, on the label
};

}  // namespace tonnelix
