#include "ui/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>

#include "ui/focus_return.h"

namespace tonnelix {

QStringList QtDialogs::open_files(QWidget* parent, const QString& title, const QString& filter) {
    const FocusKept focus;
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

std::optional<QString> QtDialogs::ask_text(QWidget* parent, const QString& title,
                                           const QString& prompt) {
    const FocusKept focus;
    bool ok = false;
    QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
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
        dialog_.setValue(0);
    }
    bool advance(int done) override {
        dialog_.setValue(done);
        return !dialog_.wasCanceled();
    }

  private:
    QProgressDialog dialog_;
};

}  // namespace

std::unique_ptr<Progress> QtDialogs::start_progress(QWidget* parent, const QString& label,
                                                    int steps) {
    return std::make_unique<DialogProgress>(parent, label, steps);
}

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
