/*
 * Puts the program's modal dialogs behind two layers. CountedDialogs stands in front of another
 * Dialogs: once closed_ is set it answers as if cancelled, and before that it holds a Busy::Scope
 * while the inner dialog runs. QtDialogs opens the toolkit's own dialogs and remembers the folder
 * of the last file chosen. Progress reports outlive the call that starts them, so ClosingProgress
 * wraps the inner one and reads closed_ by reference, which lets close_all stop a task already
 * running.
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>

#include "ui/focus_return.h"

namespace tonnelix {

// The remembered folder is used without checking that it still exists. The Music folder is
// checked, since writableLocation can name a folder that was never created.
QString QtDialogs::starting_folder() const {
    if (!last_folder_.isEmpty()) return last_folder_;
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // None named: the toolkit's own choice, the working folder.
    return !music.isEmpty() && QFileInfo(music).isDir() ? music : QString();
}

void QtDialogs::remember_folder(const QStringList& chosen) {
    // For /a/b/song.mp3 this keeps /a/b. An empty list, from a cancelled dialog, leaves the
    // earlier folder in place.
    if (!chosen.isEmpty()) last_folder_ = QFileInfo(chosen.first()).absolutePath();
}

QStringList QtDialogs::open_files(QWidget* parent, const QString& title, const QString& filter) {
    // Named, so that it lives from before the dialog opens until the method returns; an unnamed
    // temporary would be gone by the next line.
    const FocusKept focus;
    QStringList chosen = QFileDialog::getOpenFileNames(parent, title, starting_folder(), filter);
    remember_folder(chosen);
    return chosen;
}

QString QtDialogs::open_file(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter) {
    const FocusKept focus;
    QString chosen = QFileDialog::getOpenFileName(parent, title, folder, filter);
    // Without this test, a list holding one empty string would pass as a choice and overwrite the
    // last folder.
    if (!chosen.isEmpty()) remember_folder({chosen});
    return chosen;
}

QString QtDialogs::save_file(QWidget* parent, const QString& title, const QString& proposed,
                             const QString& filter) {
    const FocusKept focus;
    QFileDialog dialog(parent, title, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Proposing list.m3u gives the suffix m3u, so a typed "mix" comes back as mix.m3u.
    dialog.setDefaultSuffix(QFileInfo(proposed).suffix());
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted) return {};
    remember_folder(dialog.selectedFiles());
    return dialog.selectedFiles().value(0);
}

std::optional<QString> QtDialogs::ask_text(QWidget* parent, const QString& title,
                                           const QString& prompt) {
    const FocusKept focus;
    bool ok = false;
    QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
    // OK on an empty line is an answer, the empty string; Cancel must stay distinct from it.
    if (!ok) return std::nullopt;
    return text;
}

namespace {

class DialogProgress final : public Progress {
  public:
    DialogProgress(QWidget* parent, const QString& label, int steps)
        : dialog_(label, QStringLiteral("Annuler"), 0, steps, parent) {
        dialog_.setWindowTitle(QStringLiteral("Importation"));
        // Application-wide, so nothing else can run inside the import it reports on.
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(500);  // short tasks never show it
        // The dialog estimates the task's length from its start at the minimum, and decides from
        // that whether to show.
        dialog_.setValue(0);
    }
    // Once the modal box is up, setValue also processes events, so a click on Cancel is seen here
    // and other handlers may run before this returns.
    bool advance(int done) override {
        dialog_.setValue(done);
        return !dialog_.wasCanceled();
    }
    // Runs pending events without moving the bar. Input held back while the box is hidden is not
    // lost: it is delivered by a later pass that allows it.
    bool keep_going() override {
        // Until the box shows, it holds nothing modal: the user's own input must wait.
        QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
        return !dialog_.wasCanceled();
    }
    void set_steps(int steps) override { dialog_.setMaximum(steps); }

  private:
    QProgressDialog dialog_;
};

// A progress report that also asks its task to stop once the program closes.
class ClosingProgress final : public Progress {
  public:
    // `closed` is the flag of the CountedDialogs itself, not a copy, so that object must outlive
    // the report.
    ClosingProgress(std::unique_ptr<Progress> shown, const bool& closed)
        : shown_(std::move(shown)), closed_(closed) {}
    // The flag is tested first: after a close, the inner box is not touched and the task is told
    // to stop.
    bool advance(int done) override { return !closed_ && shown_ && shown_->advance(done); }
    bool keep_going() override { return !closed_ && shown_ && shown_->keep_going(); }
    void set_steps(int steps) override {
        if (shown_) shown_->set_steps(steps);
    }
    void working_on(int upto) override {
        if (shown_) shown_->working_on(upto);
    }

  private:
    std::unique_ptr<Progress> shown_;  // none once closed: nothing more is shown
    const bool& closed_;
};

}  // namespace

void CountedDialogs::close_all() {
    if (closed_) return;
    // Set before the open dialogs are cancelled, so that code resuming from one of them cannot
    // open another.
    closed_ = true;
    shown_.cancel_open();
}

// Leaves closed_ alone, so later dialogs still open.
void CountedDialogs::cancel_open() {
    shown_.cancel_open();
}

QStringList CountedDialogs::open_files(QWidget* parent, const QString& title,
                                       const QString& filter) {
    if (closed_) return {};
    // The result is built before this scope ends: work waiting in Busy runs after the dialog has
    // closed but before the caller has its answer.
    const Busy::Scope open(busy_);
    return shown_.open_files(parent, title, filter);
}

QString CountedDialogs::open_file(QWidget* parent, const QString& title, const QString& folder,
                                  const QString& filter) {
    if (closed_) return {};
    const Busy::Scope open(busy_);
    return shown_.open_file(parent, title, folder, filter);
}

QString CountedDialogs::save_file(QWidget* parent, const QString& title, const QString& proposed,
                                  const QString& filter) {
    if (closed_) return {};
    const Busy::Scope open(busy_);
    return shown_.save_file(parent, title, proposed, filter);
}

std::optional<QString> CountedDialogs::ask_text(QWidget* parent, const QString& title,
                                                const QString& prompt) {
    if (closed_) return std::nullopt;
    const Busy::Scope open(busy_);
    return shown_.ask_text(parent, title, prompt);
}

// Never null, even after a close: the wrapper then holds no box and its first advance returns
// false.
std::unique_ptr<Progress> CountedDialogs::start_progress(QWidget* parent, const QString& label,
                                                         int steps) {
    // Its task counts itself.
    return std::make_unique<ClosingProgress>(
        closed_ ? nullptr : shown_.start_progress(parent, label, steps), closed_);
}

void CountedDialogs::message(QWidget* parent, MessageKind kind, const QString& title,
                             const QString& text) {
    // Raised while an error box is open.
    struct Raised {
        explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
        ~Raised() { flag_ = false; }
        bool& flag_;
    };
    if (closed_) return;  // no box after a close was asked
    const bool error = kind == MessageKind::error;
    if (error && error_shown_) return;  // one error box at a time; the reports still go out
    const Busy::Scope open(busy_);
    // Empty for an information box, whose end must not lower a flag raised by an error box beneath
    // it. Declared after the scope, it is destroyed first, so work released by Busy can show an
    // error of its own.
    std::optional<Raised> raised;
    if (error) raised.emplace(error_shown_);
    shown_.message(parent, kind, title, text);
}

std::unique_ptr<Progress> QtDialogs::start_progress(QWidget* parent, const QString& label,
                                                    int steps) {
    return std::make_unique<DialogProgress>(parent, label, steps);
}

void QtDialogs::cancel_open() {
    // The modal ones, each in an event loop of its own: rejected, each loop ends as it would on
    // the user's Cancel (a progress box's reject cancels its task).
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A progress box not yet shown is passed over; on a close its task still stops, through
        // closed_.
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    }
}

// Both calls block until the box is dismissed, which keeps the caller's scope and error flag up
// for as long as it shows.
void QtDialogs::message(QWidget* parent, MessageKind kind, const QString& title,
                        const QString& text) {
    const FocusKept focus;
    if (kind == MessageKind::error) {
        QMessageBox::critical(parent, title, text);
    } else {
        QMessageBox::information(parent, title, text);
    }
}

}  // namespace tonnelix
