// The settings file: its text, reading it back, what `--set` takes, and
// writing it only as a file of its own.
#include "common/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/testing/memory_file_system.h"
#include "test_support.h"

namespace notionex {
namespace {

TEST(Settings, TheTextReadsBackAsWrittenAndKeepsWhatItDoesNotKnow) {
    Settings s;
    s.skip_clock = true;
    s.last_file = "/home/someone/odd \\ name\nwith a break\r.CRD";
    s.quote_shown = "2026-12-22";
    s.other_lines = {"# my own note", "colour=blue"};
    const std::string text = encode_settings(s);
    EXPECT_EQ(text,
              "# NOTIONEX settings: notionex --set NAME=VALUE changes them.\n"
              "skip-clock=on\nquote-once-a-day=off\n"
              "last-file=/home/someone/odd \\\\ name\\nwith a break\\r.CRD\n"
              "quote-shown=2026-12-22\n# my own note\ncolour=blue\n");
    EXPECT_EQ(decode_settings(text), s);
    EXPECT_EQ(decode_settings(""), Settings{});
    // A value that is not on or off changes nothing and is kept as it was.
    const Settings odd = decode_settings("skip-clock=maybe\nquote-once-a-day=on");
    EXPECT_FALSE(odd.skip_clock);
    EXPECT_TRUE(odd.quote_once_a_day);
    EXPECT_EQ(odd.other_lines, std::vector<std::string>{"skip-clock=maybe"});
}

TEST(Settings, SetTakesEachSettingOnOrOffAndNothingElse) {
    struct Case {
        const char* name_value;
        bool taken;
        bool skip_clock, quote_once_a_day;
        const char* why;
    };
    const Case cases[] = {
        {"skip-clock=on", true, true, false, ""},
        {"quote-once-a-day=on", true, false, true, ""},
        {"skip-clock=off", true, false, false, ""},
        {"skip-clock", false, false, false, "the value of skip-clock is on or off, not \"\""},
        {"skip-clock=ON", false, false, false, "the value of skip-clock is on or off, not \"ON\""},
        {"last-file=/etc/passwd", false, false, false,
         "there is no setting \"last-file\"; the settings are skip-clock, quote-once-a-day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name_value);
        Settings s;
        std::string why;
        EXPECT_EQ(set_user_setting(c.name_value, &s, &why), c.taken);
        EXPECT_EQ(s.skip_clock, c.skip_clock);
        EXPECT_EQ(s.quote_once_a_day, c.quote_once_a_day);
        EXPECT_EQ(why, c.why);
    }
}

// An update reads the file anew: what another program wrote since is kept.
// A change that changes nothing writes nothing, so no file is made for it.
TEST(Settings, AnUpdateKeepsWhatAnotherProgramWroteAndMakesNoFileForNothing) {
    MemoryFileSystem fs;
    ASSERT_TRUE(update_settings(fs, "/config/notionex", [](Settings&) {}).is_ok());
    EXPECT_FALSE(fs.directory_exists("/config/notionex"));
    Settings other;
    other.quote_once_a_day = true;
    ASSERT_TRUE(save_settings(fs, "/config/notionex", other).is_ok()) << "the folder is made";
    Settings now;
    ASSERT_TRUE(update_settings(
                    fs, "/config/notionex", [](Settings& s) { s.last_file = "/d/QUILL.CRD"; }, &now)
                    .is_ok());
    Settings read;
    ASSERT_TRUE(load_settings(fs, "/config/notionex", &read).is_ok());
    EXPECT_EQ(read, now);
    EXPECT_TRUE(read.quote_once_a_day);
    EXPECT_EQ(read.last_file, "/d/QUILL.CRD");
}

// On the host's disk: a link at the settings file's name is not read and is
// replaced by the file itself; what it points to is never written.
TEST(Settings, ALinkAtTheSettingsNameIsNeitherFollowedNorWrittenThrough) {
    testing::TempDir top;
    FileSystem& fs = FileSystem::real();
    const std::string dir = top.file("notionex");
    ASSERT_TRUE(fs.create_directories(dir).is_ok());
    const std::string victim = top.file("victim");
    testing::write_file(victim, "skip-clock=on\n");
    ASSERT_EQ(::symlink(victim.c_str(), (dir + "/settings").c_str()), 0);
    Settings s;
    EXPECT_EQ(load_settings(fs, dir, &s).code(), FsCode::IsLink);
    EXPECT_FALSE(s.skip_clock) << "the link is not read";
    ASSERT_TRUE(update_settings(fs, dir, [](Settings& t) { t.quote_once_a_day = true; }).is_ok());
    EXPECT_EQ(testing::read_file(victim), "skip-clock=on\n");
    NameKind kind = NameKind::Other;
    ASSERT_TRUE(fs.name_kind(dir + "/settings", &kind).is_ok());
    EXPECT_EQ(kind, NameKind::RegularFile);
    ASSERT_TRUE(load_settings(fs, dir, &s).is_ok());
    EXPECT_TRUE(s.quote_once_a_day);
    EXPECT_FALSE(s.skip_clock);
}

}  // namespace
}  // namespace notionex
