/*
 * Puts the program's questions and messages to the user in the toolkit's modal boxes, each call
 * returning once its box is closed.
 */
#include "app/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tonnelix {

QStringList QtDialogs::open_files(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

std::optional<QString> QtDialogs::ask_text(QWidget* parent, const QString& title,
                                           const QString& prompt) {
    bool ok = false;
    QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
    // An accepted but empty text is returned as an empty string; getText gives one for a cancelled
    // prompt too, so only ok tells them apart.
    if (!ok) return std::nullopt;
    return text;
}

void QtDialogs::message(QWidget* parent, MessageKind kind, const QString& title,
                        const QString& text) {
    if (kind == MessageKind::error) {
        QMessageBox::critical(parent, title, text);
    } else {
        QMessageBox::information(parent, title, text);
    }
}

}  // namespace tonnelix
