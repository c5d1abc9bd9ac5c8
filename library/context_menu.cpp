#include <QMenu>

#include "app/look.h"
#include "app/tonnelix_app.h"

namespace tonnelix {

void TonnelixApp::build_right_click_menu() {
    right_click_menu = new QMenu(root);
    right_click_menu->setTearOffEnabled(false);
    right_click_menu->setFont(look::arial(15));
    right_click_menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; }"
                                                   "QMenu::item { padding: 4px 16px; }"
                                                   "QMenu::item:selected { background: #3c3c3c; }")
                                        .arg(look::kButtonBackground, look::kButtonText));
    right_click_menu->addAction(QStringLiteral("Ajouter à une playlist"));
    right_click_menu->addAction(QStringLiteral("Supprimer de la bibliothèque"));
    right_click_menu->addAction(QStringLiteral("Lire la musique"));
}

}  // namespace tonnelix
