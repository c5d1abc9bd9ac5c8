// A close that comes while the toolkit's own box is up ends the program all the same: the box
// closes as if answered, and nothing more opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "app/main_window.h"
#include "app/tonnelix_app.h"
#include "os/end_request.h"
#include "playback/audio_output.h"
#include "store/library_store.h"
#include "support/workdir.h"
#include "ui/dialogs.h"
#include "ui/guard.h"

namespace tonnelix {
namespace {

using test_support::WorkdirTest;
namespace fs = std::filesystem;

struct CloseWay {
    const char* name;
    std::function<void(TonnelixApp&, MainWindow&)> ask;
};

const CloseWay kWays[] = {
    // As the media controls' Quit asks it.
    {"Quit", [](TonnelixApp& app, MainWindow&) { app.on_close(); }},
    // As the window's own close does.
    {"WindowClose", [](TonnelixApp&, MainWindow& root) { root.close(); }},
    // As the session's end does: the signal, heard on the event loop.
    {"Sigterm", [](TonnelixApp&, MainWindow&) { std::raise(SIGTERM); }},
};

void PrintTo(const CloseWay& way, std::ostream* out) {
    *out << way.name;
}

class ToolkitBoxCloseTest : public WorkdirTest, public ::testing::WithParamInterface<CloseWay> {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        store.emplace("tonnelix.db");
        audio.emplace();
        root = new MainWindow;
        app = std::make_unique<TonnelixApp>(root, *store, *audio, dialogs);
        ends = std::make_unique<os::EndRequests>(root);
        QObject::connect(ends.get(), &os::EndRequests::requested, root,
                         handler("on_close", [this] { app->on_close(); }));
        root->show();
    }
    void TearDown() override {
        ends.reset();
        app.reset();
        delete root.data();
        audio.reset();
        store.reset();
        WorkdirTest::TearDown();
    }

    QtDialogs dialogs;
    std::optional<LibraryStore> store;
    std::optional<AudioOutput> audio;
    QPointer<MainWindow> root;
    std::unique_ptr<TonnelixApp> app;
    std::unique_ptr<os::EndRequests> ends;
};

// The drop's summary box, the one a maze of links ends with: the close cancels it and the
// program closes once the drop has ended, with what it committed kept.
TEST_P(ToolkitBoxCloseTest, TheDropsSummaryBoxClosesAndTheProgramEnds) {
    const fs::path tree = path("dossier");
    fs::create_directories(tree);
    std::ofstream(tree / "Chanson.mp3");
    std::ofstream(tree / "notes.txt");  // ignored: the drop ends with its summary box
    int boxes = 0;
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || asked) return;
        ++boxes;
        asked = true;
        GetParam().ask(*app, *root);
    });
    watch.start(20);
    app->drop_files({QUrl::fromLocalFile(QString::fromStdString(tree.string()))});
    EXPECT_TRUE(asked) << "no summary box came";
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.isNull(); }, 2000)) << "still open";
    EXPECT_EQ(boxes, 1) << "a box came after the close";
    EXPECT_FALSE(store->is_open());
    EXPECT_FALSE(fs::exists("tonnelix.db-wal"));
    EXPECT_FALSE(fs::exists("tonnelix.db-shm"));
}

INSTANTIATE_TEST_SUITE_P(Ways, ToolkitBoxCloseTest, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonnelix
