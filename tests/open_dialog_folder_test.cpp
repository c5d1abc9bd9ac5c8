// Where the toolkit's open dialog for several files starts, the import's dialog: no caller names
// a folder for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <fstream>
#include <functional>
#include <optional>

#include "support/workdir.h"
#include "ui/dialogs.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;

QString canonical(const QString& folder) {
    return QFileInfo(folder).canonicalFilePath();
}

class OpenDialogFolderTest : public WorkdirTest {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        // A home of the test's own on Linux, whose Music folder it may make and remove; Windows
        // names the user's Music folder whatever the environment.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                          ? std::optional<QByteArray>(qgetenv(name))
                                          : std::nullopt);
        }
        home_ = QString::fromStdString(path("maison"));
        QDir().mkpath(home_);
        qputenv("HOME", home_.toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        music_ = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        ASSERT_FALSE(music_.isEmpty());
        QDir().mkpath(music_);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                qputenv(name, *value);
            } else {
                qunsetenv(name);
            }
        }
        WorkdirTest::TearDown();
    }

    // Opens the dialog and gives the folder it showed at first; `answer` then closes it as the
    // user would (rejected when none is given). `chosen` receives what the dialog gave.
    QString shown_folder(QtDialogs& dialogs, const std::function<void(QFileDialog*)>& answer = {},
                         QStringList* chosen = nullptr) {
        QString folder;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll.stop();
            folder = dialog->directory().absolutePath();
            if (answer) {
                answer(dialog);
            } else {
                dialog->reject();
            }
        });
        poll.start(20);
        const QStringList files =
            dialogs.open_files(nullptr, QStringLiteral("Choisissez des chansons"),
                               QStringLiteral("Audio Files (*.mp3 *.flac *.wav)"));
        if (chosen) *chosen = files;
        return folder;
    }

    QString home_, music_;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// The first dialog opens in the Music folder; a cancel changes nothing; once files were chosen,
// the next opens where they were.
TEST_F(OpenDialogFolderTest, StartsInTheMusicFolderThenWhereTheUserChoseLast) {
    QtDialogs dialogs;
    EXPECT_EQ(canonical(shown_folder(dialogs)), canonical(music_));
    EXPECT_EQ(canonical(shown_folder(dialogs)), canonical(music_)) << "a cancel moved it";

    const QString elsewhere = QString::fromStdString(path("ailleurs"));
    QDir().mkpath(elsewhere);
    const QString song = elsewhere + QStringLiteral("/a.mp3");
    std::ofstream(os::path_of(song.toStdString())) << "x";
    QStringList chosen;
    shown_folder(
        dialogs,
        [&](QFileDialog* dialog) {
            // Typed whole in its name field, then opened, as a user may.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(song);
            static_cast<QDialog*>(dialog)->accept();
        },
        &chosen);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(canonical(chosen.first()), canonical(song));
    EXPECT_EQ(canonical(shown_folder(dialogs)), canonical(elsewhere));
}

// With no Music folder the dialog names none, and the toolkit opens its own choice.
TEST_F(OpenDialogFolderTest, WithoutAMusicFolderTheToolkitChooses) {
    if (!canonical(music_).startsWith(canonical(home_))) {
        GTEST_SKIP() << "the system's Music folder is not the test's to remove";
    }
    ASSERT_TRUE(QDir(music_).removeRecursively());
    QtDialogs dialogs;
    EXPECT_EQ(canonical(shown_folder(dialogs)), canonical(QDir::currentPath()));
}

}  // namespace
}  // namespace tonnelix
