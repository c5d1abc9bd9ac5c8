// TonnelixApp's members for the library list's context menu and the playlist chooser.

#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "app/tonnelix_app.h"
#include "library/title_list_model.h"
#include "store/library_store.h"
#include "ui/dialogs.h"
#include "ui/event_hook.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/row_menu.h"

namespace tonnelix {

void TonnelixApp::build_right_click_menu() {
    right_click_menu = new QMenu(root);
    right_click_menu->setTearOffEnabled(false);
    look::style_dark_menu(right_click_menu);
    // All three act on the row the user right-clicked, fixed at the press.
    QObject::connect(right_click_menu->addAction(QStringLiteral("Ajouter à une playlist")),
                     &QAction::triggered, root,
                     handler("add_to_playlist", [this] { add_to_playlist(); }));
    QObject::connect(right_click_menu->addAction(QStringLiteral("Supprimer de la bibliothèque")),
                     &QAction::triggered, root,
                     handler("remove_from_library", [this] { remove_from_library(); }));
    QObject::connect(right_click_menu->addAction(QStringLiteral("Lire la musique")),
                     &QAction::triggered, root,
                     handler("play_song_by_title", [this] { play_song_by_title(menu_title_); }));

    hook_row_menu(library_listbox, "show_right_click_menu",
                  [this](const RowMenuPlace& place) { show_right_click_menu(place); });
}

void TonnelixApp::show_right_click_menu(const RowMenuPlace& place) {
    post_row_menu(place,
                  "Erreur avec le menu contextuel : ", "la bibliothèque ne contient aucune chanson",
                  [this](int row) {
                      menu_title_ = library_model->title(row);
                      // The row the menu is for becomes the highlighted one, so the user sees
                      // what it acts on.
                      library_listbox->setCurrentIndex(library_model->index(row));
                      return right_click_menu;
                  });
}

void TonnelixApp::remove_from_library() {
    // Its playlist memberships stay, as the store keeps them.
    if (!songs.remove_song(menu_title_)) {
        load_library();  // as the file is now
        dialogs.error(root, QStringLiteral("Cette chanson n'est plus dans la bibliothèque."));
        return;
    }
    load_library();
    dialogs.information(root, QStringLiteral("Chanson supprimée de la bibliothèque."));
}

void TonnelixApp::add_to_playlist() {
    std::optional<RowId> song_id = store.song_id_of_title(menu_title_.toStdString());
    if (!song_id) {
        throw std::runtime_error("titre absent de la bibliothèque : " + menu_title_.toStdString());
    }
    QWidget* chooser = look::new_window(root, QStringLiteral("Choisir une Playlist"));
    QBoxLayout* layout = look::stacked_layout(chooser);

    auto* listbox = new QListWidget(chooser);
    for (const std::string& name : store.all_playlist_names()) {
        listbox->addItem(QString::fromStdString(name));
    }
    look::size_list(listbox, 40);
    look::place(layout, listbox, 10);

    auto* add_button = new QPushButton(QStringLiteral("Ajouter"), chooser);
    QObject::connect(add_button, &QPushButton::clicked, chooser,
                     handler("confirm_add_to_playlist", [this, listbox, id = *song_id] {
                         confirm_add_to_playlist(listbox, id);
                     }));
    look::place(layout, add_button, 10);
    listbox->setAccessibleName(QStringLiteral("Playlists"));
    // Return is "Ajouter", Escape closes, as in a dialog; from either of its two controls.
    for (QWidget* control : {static_cast<QWidget*>(listbox), static_cast<QWidget*>(add_button)}) {
        EventHook::on_keys(control,
                           {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter)},
                           "confirm_add_to_playlist", [add_button] { add_button->click(); });
        EventHook::on_keys(control, {QKeyCombination(Qt::Key_Escape)}, "close",
                           [chooser] { chooser->close(); });
    }
    chooser->adjustSize();
    chooser->show();
}

void TonnelixApp::confirm_add_to_playlist(QListWidget* listbox, RowId song_id) {
    QListWidgetItem* chosen = listbox->currentItem();
    if (!chosen) return;
    // The chooser's lists are a snapshot: either side may have gone since it opened.
    if (!store.song_exists(song_id)) {
        dialogs.error(root, QStringLiteral("Cette chanson n'est plus dans la bibliothèque."));
        return;
    }
    std::optional<RowId> playlist_id = store.playlist_id_of_name(chosen->text().toStdString());
    if (!playlist_id) {
        dialogs.error(root, QStringLiteral("Cette playlist n'existe plus."));
        return;
    }
    store.add_song_to_playlist(*playlist_id, song_id);
    dialogs.information(root, QStringLiteral("Chanson ajoutée à la playlist."));
}

}  // namespace tonnelix
