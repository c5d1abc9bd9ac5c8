// The media controls on a private session bus, driven by the desktop's own clients: playerctl, and
// gdbus or dbus-send for what playerctl lacks. The real program, and the application in this
// process on the fake sound where what is checked hangs on how far the track has played.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QProcess>
#include <QShortcut>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/startup.h"
#include "desktop/media_controls.h"
#include "desktop/mpris_player_adaptor.h"
#include "playback/player.h"
#include "playback/player_screen.h"
#include "support/app_fixture.h"
#include "support/private_bus.h"
#include "support/silence_wav.h"
#include "support/workdir.h"
#include "ui/busy.h"

namespace tonnelix {
namespace {

using test_support::AppTest;
using test_support::WorkdirTest;
using test_support::write_silence_wav;

const QString kName = QStringLiteral("org.mpris.MediaPlayer2.tonnelix");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

struct Ran {  // a client command that ran
    int status;
    QString out;
    QString err;
};

// The desktop's own clients of the private bus: playerctl, gdbus, dbus-send. The event loop runs
// while each does, so a player in this process answers them as well as the real program does.
template <typename Base>
class BusClientTest : public Base {
  protected:
    // Starts the private bus, for the clients and whoever they talk to.
    void start_bus() {
        address = test_support::start_private_bus(bus);
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon is missing";
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    }
    void stop_bus() {
        if (bus.state() == QProcess::NotRunning) return;
        bus.kill();
        bus.waitForFinished();
    }

    Ran run(const QString& command, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(command, args);
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 15000)) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }
    QString playerctl(const QStringList& args) {
        return run(QStringLiteral("playerctl"), QStringList{"-p", "tonnelix"} + args).out;
    }
    // A method of the player, called through gdbus; its exit status and what it printed.
    Ran call(const QString& method, const QStringList& args = {}) {
        return run(QStringLiteral("gdbus"),
                   QStringList{"call", "--session", "-d", kName, "-o", kPath, "-m", method} + args);
    }
    Ran set_property(const QString& name, const QString& typed_value) {
        return run(QStringLiteral("dbus-send"),
                   {"--session", "--print-reply", "--dest=" + kName, kPath,
                    "org.freedesktop.DBus.Properties.Set", "string:" + kPlayer, "string:" + name,
                    typed_value});
    }
    // A property of the player (or of another interface) as gdbus prints it.
    QString property(const QString& name, const QString& interface = kPlayer) {
        return run("gdbus", {"call", "--session", "-d", kName, "-o", kPath, "-m",
                             "org.freedesktop.DBus.Properties.Get", interface, name})
            .out;
    }
    QString names() {
        return run(QStringLiteral("gdbus"),
                   {"call", "--session", "-d", "org.freedesktop.DBus", "-o",
                    "/org/freedesktop/DBus", "-m", "org.freedesktop.DBus.ListNames"})
            .out;
    }
    QString file_uri(const std::string& name) {
        return QUrl::fromLocalFile(QString::fromStdString(this->path(name)))
            .toString(QUrl::FullyEncoded);
    }
    void open(const std::string& name) {
        Ran r = call(kPlayer + ".OpenUri", {file_uri(name)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return playerctl({"status"}) == "Playing"; }, 5000));
    }
    double position() { return playerctl({"position"}).toDouble(); }

    QProcess bus;
    QString address;
    QProcessEnvironment env;
};

// The real program on the private bus.
class MediaControlsTest : public BusClientTest<WorkdirTest> {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        start_bus();
        write_silence_wav(path("Longue écoute.wav"), 60);
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        stop_bus();
        WorkdirTest::TearDown();
    }

    // Starts the real program in the working directory and waits for its name on the bus.
    void start_program(QProcess& p, const QString& name = kName, const std::string& folder = "") {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(path(folder)));
        p.start(TONNELIX_BINARY, {});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return names().contains(name); }, 10000))
            << "never on the bus as " << name.toStdString() << ": " << names().toStdString();
    }

    QProcess program;
};

// The application in this process, on the fake sound, with its media controls on the private
// bus: the track moves only as far as the test plays it, however long the clients take.
class MediaControlsOnFakeSoundTest : public BusClientTest<AppTest> {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        start_bus();
        write_silence_wav(path("Longue écoute.wav"), 60);
        use_fake_sound();
        start();
        QDBusConnection connection = QDBusConnection::connectToBus(address, kConnection);
        ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
        controls = std::make_unique<MediaControls>(*app->commands);
        ASSERT_EQ(controls->register_on(connection), kName);
    }
    void TearDown() override {
        controls.reset();
        QDBusConnection::disconnectFromBus(kConnection);
        stop_bus();
        AppTest::TearDown();
    }

    static inline const QString kConnection = QStringLiteral("private_bus");
    std::unique_ptr<MediaControls> controls;
};

TEST_F(MediaControlsTest, StatusAndMetadataBeforeAndWhilePlaying) {
    start_program(program);
    EXPECT_EQ(property("SupportedMimeTypes", "org.mpris.MediaPlayer2"),
              "(<['audio/mpeg', 'audio/flac', 'audio/x-flac', 'audio/wav', 'audio/x-wav']>,)");
    EXPECT_EQ(playerctl({"status"}), "Stopped");
    EXPECT_EQ(property("Metadata"),
              "(<{'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/TrackList/NoTrack'>}>,)");
    for (const char* name : {"CanPlay", "CanPause", "CanSeek"}) {
        EXPECT_EQ(property(name), "(<false>,)") << name;
    }

    open("Longue écoute.wav");
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), "Longue écoute");
    EXPECT_EQ(playerctl({"metadata", "xesam:url"}), file_uri("Longue écoute.wav"));
    EXPECT_TRUE(file_uri("Longue écoute.wav").contains("Longue%20%C3%A9coute.wav"));
    EXPECT_EQ(playerctl({"metadata", "mpris:length"}), "60000000");
    EXPECT_TRUE(playerctl({"metadata", "mpris:trackid"}).startsWith("'/org/tonnelix/track/"));

    for (const char* name : {"CanPlay", "CanPause", "CanSeek", "CanControl"}) {
        EXPECT_EQ(property(name), "(<true>,)") << name;
    }
}

TEST_F(MediaControlsOnFakeSoundTest, PlayPauseStopAndPlayAgain) {
    open("Longue écoute.wav");
    ASSERT_TRUE(sound_runs(5));  // so that a play that went on from there would show it
    struct Step {
        QStringList command;
        const char* status;
    };
    const Step steps[] = {
        {{"play-pause"}, "Paused"}, {{"play-pause"}, "Playing"}, {{"pause"}, "Paused"},
        {{"play"}, "Playing"},      {{"stop"}, "Stopped"},       {{"play"}, "Playing"},
    };
    for (const Step& step : steps) {
        playerctl(step.command);
        EXPECT_EQ(playerctl({"status"}), step.status) << step.command.join(' ').toStdString();
    }
    EXPECT_LT(position(), 1.0);  // "Play" after a stop starts the track again
}

TEST_F(MediaControlsTest, SeekPositionAndVolume) {
    start_program(program);
    open("Longue écoute.wav");
    playerctl({"pause"});  // the position holds still while it is read
    playerctl({"position", "20"});
    EXPECT_NEAR(position(), 20, 0.5);
    playerctl({"position", "5+"});
    EXPECT_NEAR(position(), 25, 0.5);
    playerctl({"position", "10-"});
    EXPECT_NEAR(position(), 15, 0.5);
    playerctl({"volume", "0.25"});
    EXPECT_NEAR(playerctl({"volume"}).toDouble(), 0.25, 0.01);
}

TEST_F(MediaControlsOnFakeSoundTest, ATracksEndTurnsTheStatusToStopped) {
    std::filesystem::copy_file(TONNELIX_FIXTURES "/tone_half_second.wav", path("court.wav"));
    open("court.wav");
    ASSERT_TRUE(sound_runs(0.5));
    fake_sound->run_out();
    EXPECT_TRUE(QTest::qWaitFor([&] { return playerctl({"status"}) == "Stopped"; }, 3000));
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), "court");  // still loaded: Play replays it
}

// Play and PlayPause replay the track that ended; its file deleted since, the replay opens the box
// "Impossible de lire le fichier". The caller has its answer first (a desktop's media widget waits
// on it), and the box comes after, from the event loop: the calls that follow are refused while it
// is up, never run inside it.
TEST_F(MediaControlsTest, AReplayOfAFileGoneSinceIsAnsweredFirstAndItsBoxComesAfter) {
    for (const char* method : {"PlayPause", "Play"}) {
        SCOPED_TRACE(method);
        start_program(program);
        std::filesystem::copy_file(TONNELIX_FIXTURES "/tone_half_second.wav", path("court.wav"));
        open("court.wav");
        ASSERT_TRUE(QTest::qWaitFor([&] { return playerctl({"status"}) == "Stopped"; }, 3000));
        std::filesystem::remove(path("court.wav"));

        const Ran replay =
            run(QStringLiteral("gdbus"), {"call", "--session", "--timeout", "3", "-d", kName, "-o",
                                          kPath, "-m", kPlayer + "." + method});
        EXPECT_EQ(replay.status, 0) << "not answered: " << replay.err.toStdString();
        // The box is up now: what would start a track waits for it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return call(kPlayer + ".OpenUri", {file_uri("Longue écoute.wav")})
                    .err.contains(QStringLiteral("occupé"));
            },
            3000));
        program.kill();
        program.waitForFinished();
    }
}

TEST_F(MediaControlsTest, EveryChangeIsSignalledWhateverMadeIt) {
    start_program(program);
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    monitor.start("dbus-monitor",
                  {"--session", "type='signal',interface='org.freedesktop.DBus.Properties'",
                   "type='signal',member='Seeked'"});
    ASSERT_TRUE(monitor.waitForStarted());
    QTest::qWait(300);
    open("Longue écoute.wav");
    playerctl({"play-pause"});
    playerctl({"play-pause"});
    playerctl({"position", "12"});
    set_property("Volume", "variant:double:0.5");
    QTest::qWait(300);
    monitor.kill();
    monitor.waitForFinished();
    const QString seen = QString::fromUtf8(monitor.readAllStandardOutput());
    for (const char* expected :
         {"string \"PlaybackStatus\"", "string \"Playing\"", "string \"Paused\"",
          "string \"Metadata\"", "string \"Longue écoute\"", "string \"Volume\"",
          "string \"CanPlay\"", "member=Seeked", "int64 12000000"}) {
        EXPECT_TRUE(seen.contains(QString::fromUtf8(expected))) << expected;
    }
}

TEST_F(MediaControlsTest, QuitClosesAsTheWindowManagerDoes) {
    start_program(program);
    call("org.mpris.MediaPlayer2.Quit");
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(MediaControlsTest, ASecondInstanceTakesANameOfItsOwn) {
    start_program(program);
    // On a library of its own: a second start on the same library only hands over to the first.
    std::filesystem::create_directory(path("autre"));
    QProcess second;
    start_program(second, kName + ".instance", "autre");  // then checked whole, with its pid
    EXPECT_TRUE(
        names().contains(QStringLiteral("%1.instance%2").arg(kName).arg(second.processId())))
        << names().toStdString();
    second.kill();
    second.waitForFinished();
}

TEST_F(MediaControlsTest, BadInputIsRefusedOrIgnoredAndNothingBreaks) {
    start_program(program);
    open("Longue écoute.wav");
    // Paused first: the track then holds still at the sought place, however long the clients
    // take to run.
    playerctl({"pause"});
    playerctl({"position", "30"});
    const double paused_at = position();
    ASSERT_NEAR(paused_at, 30, 0.5);
    constexpr double kWherePaused = -1;
    const QString track = playerctl({"metadata", "mpris:trackid"}).remove('\'');
    struct Case {
        const char* name;
        std::function<Ran()> send;
        bool error;       // the call gets a D-Bus error
        double position;  // where the track is afterwards (it is paused)
        const char* status;
    };
    const Case cases[] = {
        {"OpenUri http", [&] { return call(kPlayer + ".OpenUri", {"http://example.org/a.mp3"}); },
         true, kWherePaused, "Paused"},
        {"OpenUri missing", [&] { return call(kPlayer + ".OpenUri", {file_uri("absent.mp3")}); },
         true, kWherePaused, "Paused"},
        {"OpenUri unsupported",
         [&] {
             std::ofstream(path("notes.txt")) << "rien";
             return call(kPlayer + ".OpenUri", {file_uri("notes.txt")});
         },
         true, kWherePaused, "Paused"},
        {"OpenUri not a URI", [&] { return call(kPlayer + ".OpenUri", {"::%%"}); }, true,
         kWherePaused, "Paused"},
        {"OpenUri a name that is not UTF-8",
         [&] {
             std::ofstream(path("caf\xE9.wav")) << "";
             return call(
                 kPlayer + ".OpenUri",
                 {QUrl::fromLocalFile(QString::fromStdString(path(""))).toString() + "caf%E9.wav"});
         },
         true, kWherePaused, "Paused"},
        {"SetPosition other track",
         [&] {
             return call(kPlayer + ".SetPosition", {"/org/tonnelix/track/other", "1000000"});
         },
         false, kWherePaused, "Paused"},
        {"SetPosition negative",
         [&] {
             return call(kPlayer + ".SetPosition", {"--", track, "-5"});
         },
         false, kWherePaused, "Paused"},
        {"SetPosition past the end",
         [&] {
             return call(kPlayer + ".SetPosition", {track, "60000001"});
         },
         false, kWherePaused, "Paused"},
        {"Volume -1", [&] { return set_property("Volume", "variant:double:-1"); }, false,
         kWherePaused, "Paused"},
        {"Volume 7", [&] { return set_property("Volume", "variant:double:7"); }, false,
         kWherePaused, "Paused"},
        {"SetPosition in range",
         [&] {
             return call(kPlayer + ".SetPosition", {track, "40000000"});
         },
         false, 40, "Paused"},
        // A seek is relative and clamped at 0; past the end it ends the track.
        {"Seek hugely back",
         [&] {
             return call(kPlayer + ".Seek", {"--", "-9223372036854775807"});
         },
         false, 0, "Paused"},
        {"Seek hugely forward", [&] { return call(kPlayer + ".Seek", {"9223372036854775807"}); },
         false, 0, "Stopped"},
    };
    for (const Case& c : cases) {
        Ran r = c.send();
        EXPECT_EQ(r.status != 0, c.error) << c.name << ": " << r.err.toStdString();
        if (c.error) {
            EXPECT_TRUE(r.err.contains("InvalidArgs")) << c.name;
            // The same answer for every reason, so that no peer learns what exists.
            EXPECT_TRUE(r.err.contains("Impossible de lire ce fichier : "))
                << c.name << ": " << r.err.toStdString();
        }
        EXPECT_EQ(playerctl({"status"}), c.status) << c.name;
        EXPECT_NEAR(position(), c.position == kWherePaused ? paused_at : c.position, 0.5) << c.name;
        EXPECT_NEAR(playerctl({"volume"}).toDouble(), 1.0, 0.01) << c.name;
        ASSERT_EQ(program.state(), QProcess::Running) << c.name;
    }
}

TEST_F(MediaControlsTest, WithoutASessionBusTheProgramRunsAsBefore) {
    for (const char* address : {"", "unix:path=/nonexistent/bus"}) {
        QProcessEnvironment no_bus = env;
        no_bus.remove("DISPLAY");  // nor a bus started for the display
        if (*address) {
            no_bus.insert("DBUS_SESSION_BUS_ADDRESS", address);
        } else {
            no_bus.remove("DBUS_SESSION_BUS_ADDRESS");
        }
        QProcess alone;
        alone.setProcessEnvironment(no_bus);
        alone.setWorkingDirectory(QString::fromStdString(path("")));
        alone.start(TONNELIX_BINARY, {});
        QString out;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                out += QString::fromUtf8(alone.readAllStandardOutput());
                return out.contains("Commandes multimédias indisponibles : ");
            },
            10000))
            << address << ": " << out.toStdString();
        EXPECT_EQ(out.count("Commandes multimédias indisponibles : "), 1);
        QTest::qWait(200);
        EXPECT_EQ(alone.state(), QProcess::Running) << address;
        alone.terminate();
        alone.waitForFinished();
    }
}

}  // namespace
}  // namespace tonnelix

namespace tonnelix {
namespace {

// Every source of the same play/pause hands it to the one table: in each state it does what the
// table decides for its command, whether the bus, the window's key or the player screen's button
// asks. In this process, off any bus: an adaptor's method called as the bus would call it.
class CommandSourcesTest : public AppTest {
  public:
    void SetUp() override {
        AppTest::SetUp();
        write_silence_wav(path("Longue écoute.wav"), 60);
        use_fake_sound();
        start();
        controls = std::make_unique<MediaControls>(*app->commands);
    }
    void TearDown() override {
        controls.reset();
        AppTest::TearDown();
    }
    QShortcut* window_key(Qt::Key key) {
        for (QShortcut* shortcut : root->findChildren<QShortcut*>()) {
            if (shortcut->key() == QKeySequence(QKeyCombination(key))) return shortcut;
        }
        return nullptr;
    }

    std::unique_ptr<MediaControls> controls;
};

struct SourceOfPlayPause {
    const char* name;
    Command command;  // what the source translates it into
    std::function<void(CommandSourcesTest&)> press;
};

TEST_F(CommandSourcesTest, EverySourcesPlayPauseDoesWhatTheTableDecides) {
    const SourceOfPlayPause sources[] = {
        {"MprisPlayPause", Command::play_pause,
         [](CommandSourcesTest& t) { t.controls->findChild<MprisPlayerAdaptor*>()->PlayPause(); }},
        {"TheWindowsPlayPauseKey", Command::toggle_play,
         [](CommandSourcesTest& t) {
             QShortcut* key = t.window_key(Qt::Key_MediaTogglePlayPause);
             ASSERT_NE(key, nullptr);
             emit key->activated();  // as a press reaches it, modal box or not
         }},
        {"ThePlayerScreensPauseButton", Command::toggle_play,
         [](CommandSourcesTest& t) { t.app->player_screen()->press_play_button(); }},
    };
    struct State {
        const char* name;
        bool paused;
        bool busy;
    };
    const State states[] = {
        {"IdlePlaying", false, false},
        {"IdlePaused", true, false},
        {"BusyPlaying", false, true},
        {"BusyPaused", true, true},
    };
    app->play_song(QString::fromStdString(path("Longue écoute.wav")),
                   QStringLiteral("Longue écoute"));
    ASSERT_TRUE(sound_runs(0.1));
    for (const SourceOfPlayPause& source : sources) {
        for (const State& state : states) {
            SCOPED_TRACE(std::string(source.name) + " " + state.name);
            if (app->player->paused() != state.paused) app->player->toggle();
            ASSERT_EQ(app->player->paused(), state.paused);
            std::optional<Busy::Scope> box;
            if (state.busy) box.emplace(app->busy);
            const Decision decision = app->commands->decide(source.command);
            source.press(*this);
            settle();
            EXPECT_EQ(app->player->paused(),
                      decision == Decision::run_now ? !state.paused : state.paused);
            EXPECT_EQ(decision, state.busy ? Decision::refused_busy : Decision::run_now);
        }
    }
}

}  // namespace
}  // namespace tonnelix
