// TonnelixApp's members for importing songs picked in the open dialog.

#include <QListView>

#include "app/tonnelix_app.h"
#include "library/audio_formats.h"
#include "library/frame_pacer.h"
#include "library/titles.h"
#include "ui/dialogs.h"

namespace tonnelix {

void TonnelixApp::import_songs() {
    // The progress box runs the event loop: a close asked meanwhile waits for this to end.
    const Busy::Scope running(busy);
    const QStringList paths =
        dialogs.open_files(root, QStringLiteral("Choisissez des chansons"), open_dialog_filter());
    if (paths.isEmpty()) return;

    std::unique_ptr<Progress> progress = dialogs.start_progress(
        root, QStringLiteral("Importation des chansons…"), static_cast<int>(paths.size()));
    FramePacer refill;
    int done = 0;
    for (const QString& path : paths) {
        // The file itself is not opened here: only its name matters until it is played.
        try {
            songs.add_song(title_from_path(path), path);
        } catch (const UniqueViolation&) {
            load_library();  // the list is right while the box is up
            dialogs.error(root, QStringLiteral("Cette chanson est déjà dans la bibliothèque."));
        }
        refill.refill_if_due([this] { refill_while_importing(); });
        // Cancelling, or a close, stops after the current file; everything committed stays.
        if (!progress->advance(++done) || closing()) break;
    }
    load_library();
}

void TonnelixApp::refill_while_importing() {
    load_library();
    // At the next frame the view would lay 100,000 rows out again, which costs more than the
    // refill itself; done here, it is counted.
    library_listbox->doItemsLayout();
}

}  // namespace tonnelix
