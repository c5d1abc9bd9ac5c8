// The one command table (desktop/commands.h): every source's commands, in every state the program
// can be in, get the decision their row of the rules gives, whatever the source; and the table
// of a real application reads that state and runs, keeps or drops what it is handed.
#include <gtest/gtest.h>

#include <QTest>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/commands.h"
#include "playback/player.h"
#include "support/app_fixture.h"
#include "ui/busy.h"

namespace tonnelix {
namespace {

using test_support::AppTest;
using D = Decision;

// The states the rules tell apart.
struct StateCase {
    const char* name;
    CommandState state;
};
// clang-format off
constexpr std::array<StateCase, 8> kStates = {{
    //  name                      busy   loaded streaming
    {"IdleNothingLoaded",       {false, false, false}},
    {"IdlePlaying",             {false, true,  true}},
    {"IdlePaused",              {false, true,  true}},
    {"IdleStoppedAtItsEnd",     {false, true,  false}},
    {"BusyNothingLoaded",       {true,  false, false}},
    {"BusyPlaying",             {true,  true,  true}},
    {"BusyPaused",              {true,  true,  true}},
    {"BusyStoppedAtItsEnd",     {true,  true,  false}},
}};
// clang-format on

// What each command becomes in each state of kStates, in its order: the rules as the user meets
// them, written out whole here rather than read back from kCommandRules.
struct Expected {
    Command command;
    std::array<Decision, kStates.size()> in;
};
constexpr D run = D::run_now;
constexpr D idle = D::when_idle;
constexpr D busy = D::refused_busy;
constexpr D none = D::nothing_to_act_on;
// clang-format off
constexpr std::array<Expected, std::size_t(Command::count)> kExpected = {{
    //                      idle: nothing playing paused ended   busy: nothing playing paused ended
    {Command::raise,        {{run,  run,  run,  run,    run,  run,  run,  run}}},
    {Command::quit,         {{run,  run,  run,  run,    run,  run,  run,  run}}},
    // A second start's file waits out a box or an import, then plays or gets its own box.
    {Command::open,         {{run,  run,  run,  run,    idle, idle, idle, idle}}},
    // What can start a track, and so open a box, is refused while another loop runs.
    {Command::open_uri,     {{run,  run,  run,  run,    busy, busy, busy, busy}}},
    {Command::play_pause,   {{none, run,  run,  run,    none, busy, busy, busy}}},
    {Command::play,         {{none, run,  run,  run,    none, busy, busy, busy}}},
    {Command::toggle_play,  {{run,  run,  run,  run,    busy, busy, busy, busy}}},
    {Command::resume,       {{run,  run,  run,  run,    busy, busy, busy, busy}}},
    {Command::pause,        {{run,  run,  run,  run,    run,  run,  run,  run}}},
    {Command::stop,         {{run,  run,  run,  run,    run,  run,  run,  run}}},
    // A seek of the bus needs a stream to move.
    {Command::seek_by,      {{none, run,  run,  none,   none, run,  run,  none}}},
    {Command::set_position, {{none, run,  run,  none,   none, run,  run,  none}}},
    {Command::seek_to,      {{run,  run,  run,  run,    run,  run,  run,  run}}},
    {Command::volume,       {{run,  run,  run,  run,    run,  run,  run,  run}}},
}};
// clang-format on

// What each source translates its input into.
struct SourceCase {
    CommandSource source;
    const char* name;
    std::vector<Command> commands;
};
const std::array<SourceCase, std::size_t(CommandSource::count)> kSources = {{
    {CommandSource::bus,
     "MprisCalls",
     {Command::raise, Command::quit, Command::open, Command::open_uri, Command::play_pause,
      Command::play, Command::pause, Command::stop, Command::seek_by, Command::set_position,
      Command::volume}},
    {CommandSource::window,
     "TheWindowsOwnKeys",
     {Command::resume, Command::pause, Command::toggle_play, Command::stop, Command::seek_to}},
    {CommandSource::hot_keys, "WindowsHotKeys", {Command::play_pause, Command::stop}},
    {CommandSource::hand_over, "TheHandOver", {Command::open, Command::raise}},
}};

TEST(CommandRulesTest, TheRulesStandInTheOrderOfTheCommands) {
    for (std::size_t i = 0; i < kCommandRules.size(); ++i) {
        EXPECT_EQ(std::size_t(kCommandRules[i].command), i) << kCommandRules[i].name;
        EXPECT_EQ(std::size_t(kExpected[i].command), i) << kCommandRules[i].name;
    }
}

struct SourceStateCase {
    const SourceCase* source;
    const StateCase* state;
};

void PrintTo(const SourceStateCase& c, std::ostream* out) {
    *out << c.source->name << "/" << c.state->name;
}

class CommandDecisionTest : public ::testing::TestWithParam<SourceStateCase> {};

// Each source's commands get, in each state, the decision of the command's row: the same for a
// command from any source, since no rule reads where it came from.
TEST_P(CommandDecisionTest, IsTheCommandsRowWhateverTheSource) {
    const std::size_t column = std::size_t(GetParam().state - kStates.data());
    for (Command command : GetParam().source->commands) {
        EXPECT_EQ(decide(command, GetParam().state->state),
                  kExpected[std::size_t(command)].in[column])
            << rule_of(command).name;
    }
}

std::vector<SourceStateCase> every_source_in_every_state() {
    std::vector<SourceStateCase> cases;
    for (const SourceCase& source : kSources) {
        for (const StateCase& state : kStates) cases.push_back({&source, &state});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sources, CommandDecisionTest,
                         ::testing::ValuesIn(every_source_in_every_state()), [](const auto& info) {
                             return std::string(info.param.source->name) + "_" +
                                    info.param.state->name;
                         });

// The table of a real application, on the fake sound, with its own actions recorded.
class CommandTableTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        std::filesystem::copy_file(fixture("tone_half_second.wav"), path("court.wav"));
        use_fake_sound();
        start();
        table.emplace(
            *app->player, busy,
            MediaCommands{
                [this] { ran.push_back("quit"); }, [this] { ran.push_back("raise"); },
                [this](const QString& file) { ran.push_back("open_file " + file.toStdString()); },
                [this](const QString& argument) {
                    ran.push_back("open " + argument.toStdString());
                }});
    }
    void TearDown() override {
        table.reset();
        AppTest::TearDown();
    }

    void play() {
        app->play_song(QString::fromStdString(path("court.wav")), QStringLiteral("court"));
        ASSERT_TRUE(sound_runs(0.1));
    }
    bool same(const CommandState& a, const CommandState& b) {
        return a.busy == b.busy && a.loaded == b.loaded && a.streaming == b.streaming;
    }

    Busy busy;
    std::optional<CommandTable> table;
    std::vector<std::string> ran;
};

TEST_F(CommandTableTest, ReadsTheStateOfTheApplication) {
    EXPECT_TRUE(same(table->state(), {false, false, false}));
    {
        Busy::Scope box(busy);
        EXPECT_TRUE(same(table->state(), {true, false, false}));
    }
    play();
    EXPECT_TRUE(same(table->state(), {false, true, true}));
    app->player->pause();
    EXPECT_TRUE(same(table->state(), {false, true, true}));
    app->player->stop();
    EXPECT_TRUE(same(table->state(), {false, true, false}));
}

TEST_F(CommandTableTest, RunsNowRefusesOrDropsAsItDecides) {
    EXPECT_EQ(table->take({Command::play_pause}), D::nothing_to_act_on);
    EXPECT_FALSE(app->player->playing());
    play();
    {
        Busy::Scope box(busy);
        EXPECT_EQ(table->take({Command::play_pause}), D::refused_busy);
        EXPECT_FALSE(app->player->paused());
        EXPECT_EQ(table->take({Command::toggle_play}), D::refused_busy);
        EXPECT_FALSE(app->player->paused());
        EXPECT_EQ(table->take({Command::pause}), D::run_now);
        EXPECT_TRUE(app->player->paused());
        EXPECT_EQ(table->take({Command::raise}), D::run_now);
    }
    EXPECT_EQ(table->take({Command::play_pause}), D::run_now);
    EXPECT_FALSE(app->player->paused());
    EXPECT_EQ(table->take({Command::stop}), D::run_now);
    EXPECT_FALSE(app->player->playing());
    EXPECT_EQ(table->take({Command::seek_by, 1}), D::nothing_to_act_on);
    EXPECT_EQ(ran, std::vector<std::string>{"raise"});
}

// What a second start hands over waits out the loop, the last one alone.
TEST_F(CommandTableTest, AnOpenWaitsUntilIdleAndOnlyTheLastRuns) {
    {
        Busy::Scope box(busy);
        EXPECT_EQ(table->take({Command::open, 0, QStringLiteral("a.mp3")}), D::when_idle);
        {
            Busy::Scope inner(busy);
            EXPECT_EQ(table->take({Command::open, 0, QStringLiteral("b.mp3")}), D::when_idle);
        }
        EXPECT_TRUE(ran.empty());
    }
    EXPECT_EQ(ran, std::vector<std::string>{"open b.mp3"});
    EXPECT_EQ(table->take({Command::open, 0, QStringLiteral("c.mp3")}), D::run_now);
    EXPECT_EQ(ran, (std::vector<std::string>{"open b.mp3", "open c.mp3"}));
}

// A command taken later (a bus call, answered first) is decided again when it runs: a box opened
// since refuses it then.
TEST_F(CommandTableTest, ACommandTakenLaterIsDecidedAgainWhenItRuns) {
    table->take_later({Command::open_uri, 0, QStringLiteral("/m/a.mp3")});
    EXPECT_TRUE(ran.empty());  // not inside the call
    settle();
    EXPECT_EQ(ran, std::vector<std::string>{"open_file /m/a.mp3"});
    ran.clear();
    table->take_later({Command::open_uri, 0, QStringLiteral("/m/b.mp3")});
    table->take_later({Command::quit});
    {
        Busy::Scope box(busy);
        settle();
    }
    EXPECT_EQ(ran, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace tonnelix
