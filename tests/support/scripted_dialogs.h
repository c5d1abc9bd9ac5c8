#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "ui/dialogs.h"

namespace tonnelix::test_support {

struct ShownMessage {
    MessageKind kind;
    QString title;
    QString text;
    bool operator==(const ShownMessage&) const = default;
};

inline void PrintTo(const ShownMessage& m, std::ostream* out) {
    *out << m.title.toStdString() << ": " << m.text.toStdString();
}

struct ShownPrompt {
    QString title;
    QString prompt;
};

// The error box "Erreur" and the information box "Succès" with `text`, as recorded.
inline ShownMessage error_box(const QString& text) {
    return {MessageKind::error, "Erreur", text};
}
inline ShownMessage info_box(const QString& text) {
    return {MessageKind::information, "Succès", text};
}

// Answers dialogs from queues set up by a test, in turn, and records every one shown.
// A dialog asked with an empty queue is answered as cancelled.
class ScriptedDialogs final : public Dialogs {
  public:
    std::deque<QStringList> file_answers;
    std::deque<std::optional<QString>> text_answers;

    std::vector<ShownMessage> messages;
    int most_open_at_once = 0;  // the deepest that boxes, prompts and file dialogs stacked
    // Runs while each message box is up, to look at the program at that moment.
    std::function<void(const ShownMessage&)> while_message_shown;
    std::vector<ShownPrompt> prompts;
    std::vector<std::pair<QString, QString>> file_dialogs;  // (title, filter)
    // The one-file dialogs: the open dialog answers with the first file of `file_answers`, the
    // save dialog with `save_answers`; each records where it started (a folder, or a proposed
    // file).
    std::deque<QString> save_answers;
    std::vector<QString> file_dialog_starts;

    // The user presses the progress report's cancel button once this many steps are reported.
    std::optional<int> cancel_progress_at;
    std::vector<int> progress_reports;            // every step count reported, in order
    std::function<void(int done)> on_progress;    // runs at each report
    std::function<void(int upto)> on_working_on;  // runs as a batch of steps begins
    // The user presses cancel at this tick of a part of unknown length (a drop's walk).
    std::optional<int> cancel_walk_at_tick;
    int walk_ticks = 0;
    std::function<void(int tick)> on_walk_tick;  // runs at each tick

    // As the toolkit's own dialogs do: each box, prompt and file dialog runs an event loop of its
    // own for this many milliseconds, and each progress step runs what is pending, so that other
    // events come inside them. None: they return at once and run nothing.
    std::optional<int> nested_loop_ms;
    // Runs an event loop of its own for `ms` milliseconds, as a dialog open that long would.
    void spin(int ms);

  private:
    int open_ = 0;  // dialogs open now, one inside another

    QStringList open_files(QWidget* parent, const QString& title, const QString& filter) override;
    QString open_file(QWidget* parent, const QString& title, const QString& folder,
                      const QString& filter) override;
    QString save_file(QWidget* parent, const QString& title, const QString& proposed,
                      const QString& filter) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title,
                                    const QString& prompt) override;
    std::unique_ptr<Progress> start_progress(QWidget* parent, const QString& label,
                                             int steps) override;
    void message(QWidget* parent, MessageKind kind, const QString& title,
                 const QString& text) override;
};

}  // namespace tonnelix::test_support
