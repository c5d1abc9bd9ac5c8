#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/diagnostics.h"
#include "app/dialogs.h"
#include "app/event_hook.h"
#include "app/guard.h"
#include "app/look.h"
#include "app/nearest_row.h"
#include "app/tonnelix_app.h"
#include "store/library_store.h"

namespace tonnelix {

namespace {

// The identifier of the first snapshot pair with this name.
std::optional<RowId> id_in(const PlaylistSnapshot& playlists, const QString& name) {
    const std::string wanted = name.toStdString();
    for (const PlaylistRow& row : playlists) {
        if (row.name == wanted) return row.id;
    }
    return std::nullopt;
}

QPushButton* window_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(look::arial(14));
    return button;
}

}  // namespace

void TonnelixApp::create_playlist() {
    std::optional<QString> name = dialogs.ask_text(root, QStringLiteral("Créer Playlist"),
                                                   QStringLiteral("Nom de la playlist :"));
    if (!name || name->isEmpty()) return;  // taken as typed: blanks are a name
    try {
        store.add_playlist(name->toStdString());
    } catch (const UniqueViolation&) {
        dialogs.error(root, QStringLiteral("Cette playlist existe déjà."));
        return;
    }
    view_playlists();
}

void TonnelixApp::view_playlists() {
    QWidget* window = look::new_window(root, QStringLiteral("Mes Playlists"));
    look::paint_dark_background(window);
    window->setStyleSheet(look::dark_style_sheet());
    QBoxLayout* layout = look::stacked_layout(window);

    const PlaylistSnapshot playlists = store.all_playlists();
    auto* listbox = new QListWidget(window);
    listbox->setFont(look::arial(14));
    look::size_list(listbox, 50, 8);
    for (const PlaylistRow& row : playlists) listbox->addItem(QString::fromStdString(row.name));
    look::place(layout, listbox, 10);
    EventHook::on_mouse(listbox->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton,
                        "open_playlist_from_listbox", [this, playlists, listbox](QMouseEvent*) {
                            open_playlist_from_listbox(playlists, listbox);
                        });
    // Consumed: the selection is neither consulted nor changed.
    EventHook::on_mouse(
        listbox->viewport(), QEvent::MouseButtonPress, Qt::RightButton,
        "show_playlist_right_click_menu",
        [this, playlists, listbox](QMouseEvent* event) {
            show_playlist_right_click_menu(event, listbox, playlists);
        },
        /*consume=*/true);

    auto* create_button = window_button(QStringLiteral("Créer une Playlist"), window);
    QObject::connect(create_button, &QPushButton::clicked, window,
                     handler("create_playlist", [this] { create_playlist(); }));
    look::place(layout, create_button, 10);
    auto* back_button = window_button(QStringLiteral("Retour à la bibliothèque"), window);
    QObject::connect(back_button, &QPushButton::clicked, window, [window] { window->close(); });
    look::place(layout, back_button, 10);

    window->adjustSize();
    window->show();
}

void TonnelixApp::show_playlist_right_click_menu(QMouseEvent* event, QListWidget* listbox,
                                                 const PlaylistSnapshot& playlists) {
    try {
        int row = nearest_row(listbox, event->position().toPoint().y());
        if (row < 0) throw std::runtime_error("la liste ne contient aucune playlist");
        const QString name = listbox->item(row)->text();
        auto* menu = new QMenu(root);
        menu->setAttribute(Qt::WA_DeleteOnClose);  // a new menu at every press, freed after use
        menu->setTearOffEnabled(false);
        look::style_dark_menu(menu);
        QObject::connect(menu->addAction(QStringLiteral("Supprimer la playlist")),
                         &QAction::triggered, root,
                         handler("delete_playlist",
                                 [this, name, playlists] { delete_playlist(name, playlists); }));
        QObject::connect(menu->addAction(QStringLiteral("Renommer la playlist")),
                         &QAction::triggered, root,
                         handler("rename_playlist",
                                 [this, name, playlists] { rename_playlist(name, playlists); }));
        menu->popup(event->globalPosition().toPoint());
    } catch (const std::exception& e) {
        write_diagnostic("Erreur avec le menu contextuel de playlist : ", e.what());
    }
}

void TonnelixApp::delete_playlist(const QString& playlist_name, const PlaylistSnapshot& playlists) {
    std::optional<RowId> id = id_in(playlists, playlist_name);
    if (!id) return;
    store.delete_playlist(*id);
    dialogs.information(root,
                        QStringLiteral("La playlist '%1' a été supprimée.").arg(playlist_name));
    view_playlists();
}

void TonnelixApp::rename_playlist(const QString& playlist_name, const PlaylistSnapshot& playlists) {
    std::optional<RowId> id = id_in(playlists, playlist_name);
    if (!id) return;
    std::optional<QString> new_name = dialogs.ask_text(
        root, QStringLiteral("Renommer Playlist"), QStringLiteral("Nouveau nom de la playlist :"));
    if (!new_name || new_name->isEmpty()) return;
    bool renamed = false;
    try {
        renamed = store.rename_playlist(new_name->toStdString(), *id);
    } catch (const UniqueViolation&) {
        dialogs.error(root, QStringLiteral("Ce nom de playlist existe déjà."));
        return;
    }
    if (!renamed) {
        // Deleted from another window since this one opened: nothing was renamed.
        dialogs.error(root, QStringLiteral("Cette playlist n'existe plus."));
    } else {
        dialogs.information(root,
                            QStringLiteral("La playlist a été renommée en '%1'.").arg(*new_name));
    }
    view_playlists();
}

}  // namespace tonnelix
