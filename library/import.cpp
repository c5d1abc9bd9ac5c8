// TonnelixApp's members for importing songs picked in the open dialog.

#include <QFileInfo>

#include "app/tonnelix_app.h"
#include "library/audio_formats.h"
#include "library/frame_pacer.h"
#include "library/titles.h"
#include "ui/dialogs.h"

namespace tonnelix {

namespace {

// The dialog gives names as text, and bytes that are not valid in the file names' encoding come
// out as U+FFFD: such a name, stored, would name another file or none, and never play again.
bool name_survived(const QString& path) {
    return !path.contains(QChar(QChar::ReplacementCharacter)) || QFileInfo::exists(path);
}

}  // namespace

void TonnelixApp::import_songs() {
    // The progress box runs the event loop: a close asked meanwhile waits for this to end.
    const Busy::Scope running(busy);
    const QStringList paths =
        dialogs.open_files(root, QStringLiteral("Choisissez des chansons"), open_dialog_filter());
    if (paths.isEmpty()) return;

    std::unique_ptr<Progress> progress = dialogs.start_progress(
        root, QStringLiteral("Importation des chansons…"), static_cast<int>(paths.size()));
    FramePacer refill;
    int done = 0, unreadable_names = 0, found_again = 0;
    for (const QString& path : paths) {
        // The file itself is not opened here: only its name matters until it is played. A title
        // in the library whose own file is gone takes this one's path: found again.
        try {
            if (name_survived(path)) {
                songs.add_song(title_from_path(path), path);
            } else {
                ++unreadable_names;  // counted in one box at the end
            }
        } catch (const UniqueViolation&) {
            if (songs.find_again(title_from_path(path), path)) {
                ++found_again;
            } else {
                load_library();  // the list is right while the box is up
                dialogs.error(root, QStringLiteral("Cette chanson est déjà dans la bibliothèque."));
            }
        }
        refill.refill_if_due([this] { refill_while_importing(); });
        // Cancelling, or a close, stops after the current file; everything committed stays.
        if (!progress->advance(++done) || closing()) break;
    }
    progress.reset();
    load_library();
    if (found_again > 0) {
        dialogs.information(root, QStringLiteral("Chansons retrouvées : %1").arg(found_again));
    }
    if (unreadable_names > 0) {
        dialogs.error(
            root, QStringLiteral("Fichiers ignorés (nom illisible) : %1").arg(unreadable_names));
    }
}

void TonnelixApp::refill_while_importing() {
    load_library();
    // In the turns that follow the view would lay a million rows out again, which costs more than
    // the refill itself; done here, it is counted, and the refills are spaced by it.
    library_listbox->lay_out_all();
}

}  // namespace tonnelix
