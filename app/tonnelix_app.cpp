// TonnelixApp's members for the main window: building it, its library screen, filling the list,
// closing.

#include "app/tonnelix_app.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/logo.h"
#include "app/logo_label.h"
#include "app/startup.h"
#include "desktop/window_keys.h"
#include "library/library_list_view.h"
#include "library/song_presence.h"
#include "library/title_list_model.h"
#include "playback/audio_output.h"
#include "playback/player.h"
#include "store/library_store.h"
#include "ui/diagnostics.h"
#include "ui/dialogs.h"
#include "ui/event_hook.h"
#include "ui/first_frame.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/row_activation.h"

namespace tonnelix {

TonnelixApp::TonnelixApp(MainWindow* root_window, LibraryStore& library, AudioOutput& output,
                         Dialogs& dialog_seam, bool first_frame_first)
    : root(root_window),
      store(library),
      audio(output),
      counted_dialogs_(dialog_seam, busy),
      dialogs(counted_dialogs_),
      songs(library),
      colour_rng_(std::random_device{}()) {
    root->setWindowTitle(QStringLiteral("Tonnelix"));
    look::paint_dark_background(root);
    auto* root_layout = new QVBoxLayout(root);
    root_layout->setContentsMargins(0, 0, 0, 0);
    root_layout->setSpacing(0);

    player = std::make_unique<Player>(audio, [](const QString& file_path, std::stop_token stop) {
        return get_audio_duration(file_path, std::move(stop));
    });

    commands = std::make_unique<CommandTable>(*player, busy, media_commands_for(*this));

    if (first_frame_first) songs.hold_batches();  // before the load starts
    build_library_screen();
    if (first_frame_first) presence_->hold_looks();
    build_player_screen();
    report_player_failures();
    bind_library_keys();
    accept_drops();
    bind_window_keys(root, *player_frame, *commands);
    build_right_click_menu();

    load_library();
    root->set_close_handler([this] { on_close(); });
    // Nothing the user did may fail without a word: a lock held too long, a full or failing disk.
    // The box says whether the library could not be read or could not be written.
    QObject::connect(
        &songs, &SongLibrary::failed, root,
        handler("library_failed", [this](const QString& what, LibraryAccess access) {
            const QString text =
                access == LibraryAccess::reading
                    ? QStringLiteral("La bibliothèque n'a pas pu être lue : %1")
                    : QStringLiteral("La bibliothèque n'a pas pu être enregistrée : %1");
            dialogs.error(root, text.arg(what));
        }));
    // The file at the path is the user's: when it is no longer the one open, it is followed.
    QObject::connect(&songs, &SongLibrary::file_moved, root,
                     handler("follow_library_file", [this] { follow_library_file(); }));
    QObject::connect(root, &MainWindow::activated, root,
                     handler("follow_library_file", [this] { follow_library_file(); }));
}

TonnelixApp::~TonnelixApp() = default;

void TonnelixApp::follow_library_file() {
    // A file that could not be opened is tried again, at each activation and before each write.
    const std::optional<std::string> failed_before = store.open_failure();
    if (!failed_before && (!store.is_open() || store.still_at_path())) return;
    songs.forget();
    try {
        store.reopen();
    } catch (const DatabaseError& e) {
        load_library();                         // no title is shown while no file is open
        if (failed_before == e.what()) return;  // said already: not again at every activation
        throw;
    }
    load_library();
    if (failed_before) return;  // open at last: the list shows it
    dialogs.error(root,
                  QStringLiteral("La bibliothèque a été déplacée ou remplacée : %1")
                      .arg(QFileInfo(QString::fromStdString(store.path())).absoluteFilePath()));
}

void TonnelixApp::build_library_screen() {
    auto [frame, layout] = look::dark_screen(root, QStringLiteral("main_frame"));
    main_frame = frame;

    title_label = new QLabel(QStringLiteral("Bienvenue sur Tonnelix"), main_frame);
    title_label->setFont(QFont(QStringLiteral("Courier New"), 40, QFont::Bold));
    // Filled with the frame's own colour, so a recolouring repaints the label alone, not the frame
    // under it as well.
    look::paint_dark_background(title_label);
    look::place(layout, title_label, 10);
    animate_title_multicolor();
    QObject::connect(root, &MainWindow::sight_changed, title_label,
                     handler("wake_title", [this] { wake_title(); }));

    load_logo_label(layout);

    import_button =
        look::push_button(QStringLiteral("Importer des chansons"), 16, 20, 2, main_frame);
    look::place(layout, import_button, 5);
    QObject::connect(import_button, &QPushButton::clicked, root,
                     handler("import_songs", [this] { import_songs(); }));

    search_entry = new QLineEdit(main_frame);
    search_entry->setAccessibleName(QStringLiteral("Rechercher une chanson"));
    search_entry->setFixedWidth(look::text_box(search_entry->font(), 70, 1).width() + 8);
    look::place(layout, search_entry, 10);
    // Every key release, also of keys that change no text.
    EventHook::attach(search_entry, QEvent::KeyRelease, "search_songs", [this](QEvent*) {
        search_songs();
        return false;
    });

    auto* heading = new QLabel(QStringLiteral("Bibliothèque de chansons"), main_frame);
    heading->setFont(look::arial(30));
    heading->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    look::place(layout, heading, 10);

    library_listbox = new LibraryListView(main_frame);
    library_listbox->setAccessibleName(QStringLiteral("Bibliothèque de chansons"));
    library_listbox->setFont(look::arial(14));
    library_listbox->setSelectionMode(QAbstractItemView::SingleSelection);
    library_listbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // 8 rows when the screen has room; on a short one the list gives up rows first.
    library_listbox->set_preferred_size(look::size_growing_list(library_listbox, 30, 8, 3));
    library_model = new TitleListModel(songs, library_listbox);
    library_listbox->setModel(library_model);
    // The rows in view whose files are missing are marked; an activation checks them again, so
    // a disk plugged back in clears them.
    auto* presence = new SongPresence(library_listbox, *library_model, songs, store);
    presence_ = presence;
    QObject::connect(root, &MainWindow::activated, presence,
                     handler("check_presence", [presence] { presence->check_again(); }));
    look::place(layout, library_listbox, 5);
    layout->setStretchFactor(library_listbox, 1);  // a taller window lengthens the list alone
    on_row_activated(library_listbox, "select_song", [this] { select_song(); });

    playlist_frame = new QFrame(main_frame);
    auto* grid = new QGridLayout(playlist_frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);  // 10 pixels either side of each button
    create_playlist_button =
        look::push_button(QStringLiteral("Créer une Playlist"), 12, 20, 2, playlist_frame);
    load_playlist_button =
        look::push_button(QStringLiteral("Voir mes Playlists"), 12, 20, 2, playlist_frame);
    QObject::connect(create_playlist_button, &QPushButton::clicked, root,
                     handler("create_playlist", [this] { create_playlist(); }));
    QObject::connect(load_playlist_button, &QPushButton::clicked, root,
                     handler("view_playlists", [this] { view_playlists(); }));
    grid->addWidget(create_playlist_button, 0, 0);
    grid->addWidget(load_playlist_button, 0, 1);
    look::place(layout, playlist_frame, 5);

    go_to_player_button =
        look::push_button(QStringLiteral("Aller au lecteur"), 12, 20, 2, main_frame);
    look::place(layout, go_to_player_button, 10);
    layout->addStretch();  // spare room goes below, the widgets stay stacked from the top
    QObject::connect(go_to_player_button, &QPushButton::clicked, root,
                     handler("show_player", [this] { show_player(); }));
}

void TonnelixApp::load_logo_label(QBoxLayout* layout) {
    try {
        // Handed over whole, so the pixmap takes the pixels in place and the image then shares
        // them: no second copy of the logo to allocate and fill at start-up.
        logo_photo = QPixmap::fromImage(load_logo(QString::fromLatin1(kLogoPath)));
        if (logo_photo.isNull()) throw std::runtime_error("conversion de l'image impossible");
        logo_image = logo_photo.toImage();
    } catch (const std::exception& e) {
        logo_image = QImage();
        logo_photo = QPixmap();
        write_diagnostic("Erreur lors du chargement de l'image : ", e.what());
        return;
    }
    logo_label = new LogoLabel(main_frame);
    logo_label->setPixmap(logo_photo);
    look::place(layout, logo_label, 0);
}

void TonnelixApp::load_library() {
    library_model->show_all();
}

void TonnelixApp::wait_for_first_frame() {
    after_first_frame(root, handler("first_frame", [this] {
        songs.release_batches();
        if (presence_) presence_->release_looks();
    }));
}

void TonnelixApp::on_close() {
    if (busy.active()) {
        // The running handler still works on the window: its boxes, prompts and dialogs close
        // as if cancelled, it stops at its next step and opens nothing more, and the close comes
        // from the event loop once it has ended, never in the middle of it.
        if (close_pending_) return;
        close_pending_ = true;
        counted_dialogs_.close_all();
        busy.when_idle(
            [this] { QTimer::singleShot(0, root, handler("on_close", [this] { on_close(); })); });
        return;
    }
    audio.shut_down();
    songs.forget();  // a load still running ends here, before its file is closed
    store.close();
    if (root) root->deleteLater();
    QCoreApplication::quit();
}

}  // namespace tonnelix
