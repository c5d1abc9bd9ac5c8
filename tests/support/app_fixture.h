#pragma once

#include <QApplication>
#include <QTest>
#include <initializer_list>
#include <string>

#include "support/app_harness.h"
#include "support/qt_printers.h"
#include "support/silence_wav.h"
#include "support/workdir.h"

namespace tonnelix::test_support {

// A real TonnelixApp in the test's own working directory (see AppHarness).
class AppTest : public WorkdirTest, public AppHarness {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        open();
    }

    void TearDown() override {
        stop();
        WorkdirTest::TearDown();
    }

    // Stores a song of `seconds` of silence under each title, its file in the working directory,
    // and a playlist holding the first.
    void add_silent_songs(std::initializer_list<const char*> titles, int seconds,
                          const char* playlist) {
        for (const char* title : titles) {
            const std::string file = path(std::string(title) + ".wav");
            write_silence_wav(file, seconds);
            store->add_song(title, file);
        }
        store->add_playlist(playlist);
        store->add_song_to_playlist(*store->playlist_id_of_name(playlist),
                                    *store->song_id_of_title(*titles.begin()));
    }

    // Shows the main window and waits until it is the active one, as a user at the keyboard has it.
    void show_active() {
        root->show();
        root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root));
    }
};

}  // namespace tonnelix::test_support
