/*
 * Plays the user's part in the program's dialogs. A file dialog or prompt is first recorded, then
 * held open by a nested event loop when nested_loop_ms is set, and then answered from the front of
 * its queue. Because the answer is taken after the loop, code running inside it can still queue
 * one, and a dialog opened inside it takes its answer first. Progress reports keep their counts
 * and cancel points in the same ScriptedDialogs object.
 */
#include "support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace tonnelix::test_support {

QStringList ScriptedDialogs::open_files(QWidget*, const QString& title, const QString& filter) {
    file_dialogs.emplace_back(title, filter);
    if (nested_loop_ms) spin(*nested_loop_ms);
    if (file_answers.empty()) return {};
    QStringList answer = file_answers.front();
    file_answers.pop_front();
    return answer;
}

QString ScriptedDialogs::open_file(QWidget*, const QString& title, const QString& folder,
                                   const QString& filter) {
    file_dialogs.emplace_back(title, filter);
    file_dialog_starts.push_back(folder);
    if (nested_loop_ms) spin(*nested_loop_ms);
    if (file_answers.empty()) return {};
    // value(0) gives an empty text for an empty list, so a queued empty list reads as a cancelled
    // dialog and is still used up.
    QString answer = file_answers.front().value(0);
    file_answers.pop_front();
    return answer;
}

QString ScriptedDialogs::save_file(QWidget*, const QString& title, const QString& proposed,
                                   const QString& filter) {
    file_dialogs.emplace_back(title, filter);
    file_dialog_starts.push_back(proposed);
    if (nested_loop_ms) spin(*nested_loop_ms);
    if (save_answers.empty()) return {};
    QString answer = save_answers.front();
    save_answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::ask_text(QWidget*, const QString& title,
                                                 const QString& prompt) {
    prompts.push_back({title, prompt});
    if (nested_loop_ms) spin(*nested_loop_ms);
    // A queued nullopt is a cancel and is popped like an answer; an empty queue cancels with
    // nothing to pop.
    if (text_answers.empty() || !text_answers.front()) {
        if (!text_answers.empty()) text_answers.pop_front();
        return std::nullopt;
    }
    QString answer = *text_answers.front();
    text_answers.pop_front();
    return answer;
}

namespace {

// Holds a reference to the ScriptedDialogs that made it, which must outlive it.
class ScriptedProgress final : public Progress {
  public:
    explicit ScriptedProgress(ScriptedDialogs& owner) : owner_(owner) {}
    bool advance(int done) override {
        owner_.progress_reports.push_back(done);
        if (owner_.nested_loop_ms) QCoreApplication::processEvents();
        if (owner_.on_progress) owner_.on_progress(done);
        // The hook has already run, so it can still move the cancel point for this step. With a
        // cancel point of 3, steps 1 and 2 return true, 3 and above false.
        return !(owner_.cancel_progress_at && done >= *owner_.cancel_progress_at);
    }
    bool keep_going() override {
        // Counted in the owner, so ticks run on from one report to the next until walk_ticks is
        // reset.
        const int tick = ++owner_.walk_ticks;
        if (owner_.nested_loop_ms) QCoreApplication::processEvents();
        if (owner_.on_walk_tick) owner_.on_walk_tick(tick);
        return !(owner_.cancel_walk_at_tick && tick >= *owner_.cancel_walk_at_tick);
    }
    void set_steps(int) override {}
    void working_on(int upto) override {
        if (owner_.on_working_on) owner_.on_working_on(upto);
    }

  private:
    ScriptedDialogs& owner_;
};

}  // namespace

std::unique_ptr<Progress> ScriptedDialogs::start_progress(QWidget*, const QString&, int) {
    return std::make_unique<ScriptedProgress>(*this);
}

void ScriptedDialogs::message(QWidget*, MessageKind kind, const QString& title,
                              const QString& text) {
    messages.push_back({kind, title, text});
    if (while_message_shown) while_message_shown(messages.back());
    if (nested_loop_ms) spin(*nested_loop_ms);
}

void ScriptedDialogs::spin(int ms) {
    // A box opened inside another's loop brings this to 2; two boxes shown one after the other
    // leave it at 1.
    most_open_at_once = std::max(most_open_at_once, ++open_);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    --open_;
}

}  // namespace tonnelix::test_support
