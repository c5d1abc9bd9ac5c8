#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <fstream>
#include <vector>

#include "app/command_line.h"
#include "library/audio_formats.h"
#include "os/path_forms.h"
#include "os/paths.h"
#include "desktop/open_argument.h"
#include "support/workdir.h"

namespace tonnelix {
namespace {

using namespace test_support;
using Request = CommandLine::Request;

struct ArgumentsCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    Request request;
    QStringList files;
    QString unknown;
    bool user_library = false;
    QString shortcut = {};
};

// CTest lists the case by what it checks.
void PrintTo(const ArgumentsCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineTest, ReadsWhatTheArgumentsAskFor) {
    std::vector<char*> argv{const_cast<char*>("tonnelix")};
    for (const char* argument : GetParam().arguments) argv.push_back(const_cast<char*>(argument));
    const CommandLine line = read_command_line(int(argv.size()), argv.data());
    EXPECT_EQ(line.request, GetParam().request);
    EXPECT_EQ(line.files, GetParam().files);
    EXPECT_EQ(line.unknown, GetParam().unknown);
    EXPECT_EQ(line.user_library, GetParam().user_library);
    EXPECT_EQ(line.shortcut, GetParam().shortcut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        ArgumentsCase{"None", {}, Request::run, {}, {}},
        ArgumentsCase{"AFileAndAUri",
                      {"a.mp3", "file:///m/b.flac"},
                      Request::run,
                      {"a.mp3", "file:///m/b.flac"},
                      {}},
        ArgumentsCase{"Help", {"--help"}, Request::help, {}, {}},
        ArgumentsCase{"ShortHelpAfterAFile", {"a.mp3", "-h"}, Request::help, {"a.mp3"}, {}},
        ArgumentsCase{"Version", {"--version"}, Request::version, {}, {}},
        ArgumentsCase{"AnUnknownOption", {"-x", "a.mp3"}, Request::unknown_option, {}, "-x"},
        ArgumentsCase{
            "AnUnknownLongOption", {"--verbose"}, Request::unknown_option, {}, "--verbose"},
        ArgumentsCase{"DashDashEndsTheOptions",
                      {"--", "--help", "-x.wav"},
                      Request::run,
                      {"--help", "-x.wav"},
                      {}},
        ArgumentsCase{"ALoneDashIsAFile", {"-"}, Request::run, {"-"}, {}},
        // As the desktop's starts pass it: the folder changes, the file is still the one given.
        ArgumentsCase{"TheUserLibraryBeforeAFile",
                      {"--user-library", "a.mp3"},
                      Request::run,
                      {"a.mp3"},
                      {},
                      true},
        ArgumentsCase{"TheUserLibraryAfterDashDashIsAFile",
                      {"--", "--user-library"},
                      Request::run,
                      {"--user-library"},
                      {},
                      false},
        // The installer's: the shortcut to name, and nothing else is read.
        ArgumentsCase{"NameAShortcut",
                      {"--name-shortcut", "C:/Menu/Tonnelix.lnk", "a.mp3"},
                      Request::name_shortcut,
                      {},
                      {},
                      false,
                      "C:/Menu/Tonnelix.lnk"},
        ArgumentsCase{"NameAShortcutWithoutOne",
                      {"--name-shortcut"},
                      Request::unknown_option,
                      {},
                      "--name-shortcut"},
        // Bytes that are not UTF-8 are the system's spelling of a name, kept as it decodes them.
        ArgumentsCase{"ANameThatIsNotUtf8",
                      {"caf\xE9.wav"},
                      Request::run,
                      {QFile::decodeName("caf\xE9.wav")},
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A real file or folder in the test's folder, named by a path, a URI or something else.
struct NamedCase {
    const char* name;
    const char* argument;    // "@" stands for the test folder, "#" for its file:// URI
    bool paths_too;          // as the command line takes it (true) or OpenUri (false)
    const char* file;        // the file it must name, under the folder; nullptr: none
    const char* why_starts;  // the start of the reason, when it names none
};

void PrintTo(const NamedCase& c, std::ostream* out) {
    *out << c.name;
}

class AudioFileNamedTest : public WorkdirTest, public ::testing::WithParamInterface<NamedCase> {
  protected:
    void SetUp() override {
        WorkdirTest::SetUp();
        for (const char* name : {"Chanson.mp3", "Été 2.FLAC", "notes.txt", "Clip.ogg"}) {
            std::ofstream(os::path_of(path(name))) << "x";  // the name as the program's text
        }
        QDir().mkpath(QString::fromStdString(path("album.wav")));
    }
    QString expand(const char* text) {
        QString out = QString::fromUtf8(text);
        const QString folder = QString::fromStdString(path(""));
        out.replace(u'#', QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded));
        out.replace(u'@', folder);
        return out;
    }
};

TEST_P(AudioFileNamedTest, NamesALocalAudioFileOrSaysWhyNot) {
    const NamedCase& c = GetParam();
    QString why;
    const std::optional<QString> named = audio_file_named(expand(c.argument), c.paths_too, &why);
    if (c.file) {
        ASSERT_TRUE(named.has_value()) << why.toStdString();
        EXPECT_EQ(*named, QDir::cleanPath(expand("@") + QString::fromUtf8(c.file)));
    } else {
        EXPECT_FALSE(named.has_value()) << named->toStdString();
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.why_starts))) << why.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioFileNamedTest,
    ::testing::Values(
        NamedCase{"APath", "@Chanson.mp3", true, "Chanson.mp3", nullptr},
        NamedCase{"ARelativePathFromTheWorkingDirectory", "Chanson.mp3", true, "Chanson.mp3",
                  nullptr},
        NamedCase{"AUriWithAccentsAndACapitalEnding", "#%C3%89t%C3%A9%202.FLAC", true, "Été 2.FLAC",
                  nullptr},
        NamedCase{"AUriOverTheBus", "#Chanson.mp3", false, "Chanson.mp3", nullptr},
        NamedCase{"APathOverTheBusIsNoUri", "@Chanson.mp3", false, nullptr,
                  "seuls les fichiers locaux"},
        NamedCase{"AnotherScheme", "http://example.org/Chanson.mp3", true, nullptr,
                  "seuls les fichiers locaux"},
        // Named all the same: the file is the sound thread's to look at (Player::look_up).
        NamedCase{"AMissingFile", "@Absente.mp3", true, "Absente.mp3", nullptr},
        NamedCase{"AFolderWithAnAudioEnding", "@album.wav", true, "album.wav", nullptr},
        NamedCase{"NothingAtAll", "", true, nullptr, "fichier introuvable"},
        NamedCase{"AnotherFormat", "@Clip.ogg", true, nullptr, "format de fichier non supporté"},
        NamedCase{"NotAudio", "#notes.txt", false, nullptr, "format de fichier non supporté"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another machine's file: on Windows a share's URL or network path names the network path, as
// Explorer hands them over; on Linux such a URL names no file here.
TEST(AudioFileNamedTest, AFileOfANetworkShare) {
    QString why;
    const std::optional<QString> by_url =
        audio_file_named(QStringLiteral("file://nas/musique/a%20b.mp3"), false, &why);
    if (!os::backslash_is_separator()) {
        EXPECT_FALSE(by_url.has_value());
        EXPECT_TRUE(why.startsWith(QStringLiteral("seuls les fichiers locaux")))
            << why.toStdString();
        return;
    }
    ASSERT_TRUE(by_url.has_value()) << why.toStdString();
    EXPECT_EQ(*by_url, QStringLiteral("//nas/musique/a b.mp3"));
    EXPECT_EQ(audio_file_named(QStringLiteral("\\\\nas\\musique\\a.mp3"), true),
              std::optional<QString>(QStringLiteral("//nas/musique/a.mp3")));
}

TEST(LooksLikeUriTest, TellsASchemeFromAPath) {
    EXPECT_TRUE(looks_like_uri("file:///m/a.mp3"));
    EXPECT_TRUE(looks_like_uri("http://example.org/a.mp3"));
    EXPECT_FALSE(looks_like_uri("/m/a.mp3"));
    EXPECT_FALSE(looks_like_uri("a.mp3"));
    EXPECT_FALSE(looks_like_uri("C:\\Musique\\a.mp3"));  // a drive letter is no scheme
}

// The desktop entry offers the program for exactly the files it plays.
TEST(DesktopEntryTest, DeclaresTheMimeTypesOfTheFormatTable) {
    QFile entry(QStringLiteral(TONNELIX_SOURCE "/data/tonnelix.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QString declared;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("MimeType="))) declared = line.mid(9);
    }
    EXPECT_EQ(declared, audio_mime_types().join(u';') + u';');
}

}  // namespace
}  // namespace tonnelix
