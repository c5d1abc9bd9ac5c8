// The toolkit's own texts speak the program's language: its standard buttons too.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "app/startup.h"

namespace tonnelix {
namespace {

TEST(ToolkitFrenchTest, TheStandardButtonsReadInFrench) {
    ASSERT_TRUE(load_toolkit_french()) << "no qtbase_fr.qm beside the program nor in Qt's folder";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes |
                           QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Oui"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Non"));
}

}  // namespace
}  // namespace tonnelix
