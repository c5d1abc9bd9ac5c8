// TonnelixApp's members for files and folders dropped on the library screen.

#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <string>

#include "app/tonnelix_app.h"
#include "library/drop_walk.h"
#include "library/file_url.h"
#include "library/frame_pacer.h"
#include "library/titles.h"
#include "ui/dialogs.h"
#include "ui/event_hook.h"

namespace tonnelix {

namespace {

// One transaction holds about this much work: long enough that commits cost nothing next to it,
// short enough that the window keeps answering and a cancel comes soon.
constexpr qint64 kBatchMs = 80;

}  // namespace

void TonnelixApp::accept_drops() {
    main_frame->setAcceptDrops(true);
    auto accept_files = [](QEvent* event) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData()->hasUrls()) return false;
        drag->acceptProposedAction();
        return true;
    };
    EventHook::attach(main_frame, QEvent::DragEnter, "drop_files", accept_files);
    EventHook::attach(main_frame, QEvent::DragMove, "drop_files", accept_files);
    EventHook::attach(main_frame, QEvent::Drop, "drop_files", [this](QEvent* event) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) return false;
        drop->acceptProposedAction();
        drop_files(drop->mimeData()->urls());
        return true;
    });
}

void TonnelixApp::drop_files(const QList<QUrl>& urls) {
    // The walk and the progress box run the event loop: a close asked meanwhile waits for this
    // to end.
    const Busy::Scope running(busy);
    std::vector<std::string> paths;
    for (const QUrl& url : urls) {
        std::optional<std::string> path = path_of_file_url(url);
        if (!path) {
            dialogs.error(root, QStringLiteral("Seuls les fichiers locaux peuvent être importés."));
            return;
        }
        paths.push_back(std::move(*path));
    }
    // The box comes during the walk already (its count once the walk is done), so a large tree
    // can be cancelled; the window repaints meanwhile.
    std::unique_ptr<Progress> progress =
        dialogs.start_progress(root, QStringLiteral("Importation des chansons…"), 0);
    const DropWalk walk = walk_drop(paths, [&] { return progress->keep_going() && !closing(); });
    if (walk.cancelled) return;  // nothing of an unfinished walk is kept

    const std::size_t total = walk.files.size();
    progress->set_steps(static_cast<int>(total));
    FramePacer refill;
    int added = 0, found_again = 0, refused = 0;
    std::size_t done = 0, batch = 256;
    while (done < total) {
        const std::size_t end = std::min(total, done + batch);
        std::vector<std::pair<QString, QString>> chunk;
        chunk.reserve(end - done);
        for (std::size_t i = done; i < end; ++i) {
            const QString path = QFile::decodeName(QByteArray::fromStdString(walk.files[i]));
            chunk.emplace_back(title_from_path(path), path);
        }
        progress->working_on(static_cast<int>(end));
        QElapsedTimer clock;
        clock.start();
        const std::vector<SongFate> fates = songs.add_songs(chunk);  // one commit
        const qint64 spent = std::max<qint64>(clock.elapsed(), 1);
        for (SongFate fate : fates) {
            switch (fate) {
                case SongFate::added:
                    ++added;
                    break;
                case SongFate::found_again:
                    ++found_again;
                    break;
                case SongFate::already_there:
                    ++refused;
                    break;
            }
        }
        done = end;
        // The next batch sized to the time this one took.
        batch = std::clamp<std::size_t>(batch * kBatchMs / spent, 64, 100000);
        refill.refill_if_due([this] { refill_while_importing(); });
        // Cancelling, or a close, stops after the current batch; every committed batch stays.
        if (!progress->advance(static_cast<int>(done)) || closing()) break;
    }
    progress.reset();
    load_library();
    // All in, as an import from the dialog.
    if (refused == 0 && walk.ignored == 0 && found_again == 0) return;
    QString summary = QStringLiteral("Chansons ajoutées : %1\n").arg(added);
    if (found_again > 0) summary += QStringLiteral("Chansons retrouvées : %1\n").arg(found_again);
    summary += QStringLiteral("Déjà dans la bibliothèque : %1\nFichiers ignorés : %2")
                   .arg(refused)
                   .arg(walk.ignored);
    if (added > 0 || found_again > 0) {
        dialogs.information(root, summary);
    } else {
        dialogs.error(root, summary);
    }
}

}  // namespace tonnelix
