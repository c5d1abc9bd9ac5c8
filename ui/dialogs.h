#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "ui/busy.h"

class QWidget;

namespace tonnelix {

enum class MessageKind { error, information };

// The progress of a long task, shown only once the task has run for a while.
class Progress {
  public:
    virtual ~Progress() = default;
    // Reports `done` steps finished; false once the user has asked to stop.
    virtual bool advance(int done) = 0;
    // Lets the window repaint and answer while a part of unknown length runs (its box shows
    // after a while all the same); false once the user has asked to stop.
    virtual bool keep_going() = 0;
    // Sets how many steps there are, once that is known.
    virtual void set_steps(int steps) = 0;
    // Says that the steps up to `upto` are under way, all at once (one transaction), before any
    // of them is reported done; the box itself shows nothing of it.
    virtual void working_on(int upto) { (void)upto; }
};

// Every modal dialog the program shows goes through here, so tests can answer them and record them.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // Asks for several existing files; an empty list when the user cancels.
    virtual QStringList open_files(QWidget* parent, const QString& title,
                                   const QString& filter) = 0;

    // Asks for one existing file, starting in `folder`; empty when the user cancels.
    virtual QString open_file(QWidget* parent, const QString& title, const QString& folder,
                              const QString& filter) = 0;

    // Asks where to save a file, proposing `proposed` (a folder and a name, whose ending is added
    // to a name typed without one), confirming before one is replaced; empty when the user
    // cancels.
    virtual QString save_file(QWidget* parent, const QString& title, const QString& proposed,
                              const QString& filter) = 0;

    // Asks for one line of text, with no initial text; no value when the user cancels.
    virtual std::optional<QString> ask_text(QWidget* parent, const QString& title,
                                            const QString& prompt) = 0;

    // Starts a progress report over `steps` steps (0: not known yet), with a cancel button; it
    // closes when destroyed.
    virtual std::unique_ptr<Progress> start_progress(QWidget* parent, const QString& label,
                                                     int steps) = 0;

    // Shows a modal message box with one button and returns when it is dismissed.
    virtual void message(QWidget* parent, MessageKind kind, const QString& title,
                         const QString& text) = 0;

    // Closes every dialog it has open now as if the user cancelled it: a prompt gives no value,
    // the open dialog no file, a progress report asks its task to stop.
    virtual void cancel_open() {}

    // The error box "Erreur" with `text`.
    void error(QWidget* parent, const QString& text) {
        message(parent, MessageKind::error, QStringLiteral("Erreur"), text);
    }
    // The information box "Succès" with `text`.
    void information(QWidget* parent, const QString& text) {
        message(parent, MessageKind::information, QStringLiteral("Succès"), text);
    }
};

// The dialogs of the program, counted as busy while each is open (see Busy); an error box asked for
// while another is open is not shown, so boxes never stack, whatever arrives. Once the program
// closes, none shows any more: each answers as if cancelled at once.
class CountedDialogs final : public Dialogs {
  public:
    CountedDialogs(Dialogs& shown, Busy& busy) : shown_(shown), busy_(busy) {}

    // Cancels the dialogs open now and every later one, for a program that is closing.
    void close_all();
    bool closed() const { return closed_; }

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

    void cancel_open() override;

  private:
    Dialogs& shown_;
    Busy& busy_;
    bool error_shown_ = false;
    bool closed_ = false;
};

// The toolkit's own standard dialogs. The open dialog for several files, which its callers name
// no folder for, starts where the user last chose a file in one of these dialogs, or else in the
// user's Music folder (the working folder is the library's own, of no interest to the user).
class QtDialogs final : public Dialogs {
  public:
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
    void cancel_open() override;

  private:
    // Where the open dialog for several files starts.
    QString starting_folder() const;
    // Keeps the folder of the first of `chosen`, when there is one.
    void remember_folder(const QStringList& chosen);

    QString last_folder_;  // where the user last chose a file; empty before the first
};

}  // namespace tonnelix
