// crdtool import as a child under limits that the test sets: hostile input is
// refused with its reason in bounded time and memory, nothing is made or
// changed by a refused import, and the export of the biggest file comes back
// card for card in every format import reads.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "../cards/card_test_support.h"
#include "cards/card_file.h"
#include "cards/card_text.h"
#include "platform/base/little_endian.h"
#include "platform/text/multi_line_text.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define NOTIONEX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOTIONEX_TEST_ASAN 1
#endif
#endif

namespace notionex {
namespace {

using testing::contains;
using testing::read_file;
using testing::TempDir;
using testing::test_moment;
using testing::write_file;

// What an import may use at most, whatever the size of its input, and how
// long one run may take here (under the sanitizers, on a loaded machine).
constexpr size_t kImportMegabytes = 32;
constexpr int kRunSeconds = 120;
// The exit code of a run that went past the memory limit under
// AddressSanitizer (it stops the program itself).
constexpr int kPastTheLimit = 86;

struct LimitedRun {
    int exit_code = -1;
    std::string output;   // standard output and standard error together
    bool killed = false;  // still running at the deadline
};

// Runs crdtool with `args` (standard input from `input`) under the memory
// limit, and kills it by its pid when it is still running at the deadline.
// The limit is on the address space; AddressSanitizer, which reserves its
// shadow memory beforehand, limits the memory it maps instead (its shadow
// left out) and keeps no freed memory in quarantine.
LimitedRun run_limited(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
    LimitedRun run;
    std::vector<std::string> argv = {NOTIONEX_CRDTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (auto& a : argv) {
        cargs.push_back(a.data());
    }
    cargs.push_back(nullptr);
    std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
    asan += (asan.empty() ? "" : ":") + std::string("mmap_limit_mb=") + std::to_string(kImportMegabytes) +
            ":quarantine_size_mb=0:exitcode=" + std::to_string(kPastTheLimit);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(fds[1], 1) < 0 || ::dup2(fds[1], 2) < 0) {
            ::_exit(127);
        }
#ifdef NOTIONEX_TEST_ASAN
        ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
#else
        const rlim_t bytes = rlim_t{kImportMegabytes} << 20;
        const struct rlimit limit = {bytes, bytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(127);
        }
#endif
        ::execv(cargs[0], cargs.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        struct pollfd p = {fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
            ::kill(pid, SIGKILL);
            run.killed = true;
            break;
        }
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        run.output.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The names in a directory, sorted.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A card file of `titles` at `path`.
void make_file(const std::string& path, const std::vector<std::string>& titles) {
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), clock);
    ASSERT_EQ(file.open(CardOpenMode::Create, path, layout), OpenStatus::Success);
    testing::append_titles(file, layout, titles);
    ASSERT_EQ(file.close(), CloseStatus::Success);
}

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// `n` good cards as JSON objects, one after another, each followed by a comma.
std::string json_cards(size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out +=
            R"({"title": "card )" + std::to_string(i + 1) + R"(", "category": "c", "description": "a\nb"},)";
    }
    return out;
}

std::string csv_rows(size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += "card " + std::to_string(i + 1) + ",c,\"a\nb\"\r\n";
    }
    return out;
}

// Inputs that refuse the whole import, each with its reason: exit status 1,
// no file made where there was none, an existing file byte for byte as it
// was, each run within the time and memory limits. An input that is
// refused at once is refused whatever follows, so most are cut short; the
// long ones show that a refusal costs no memory that grows with the input.
TEST(CrdtoolImportTest, HostileInputsAreRefusedInBoundedTimeAndMemory) {
    TempDir dir;
    const std::string fields = "(the fields: weekday, month, day, year, title, category, description)";
    std::string columns = "title,category";
    for (int i = 3; i <= 400'000; ++i) {
        columns += ",c" + std::to_string(i);
    }
    struct Case {
        const char* what;
        std::string text;  // written to the input file, unless `from` names one
        const char* format;
        std::string message;
        std::string from = "";
    };
    const Case cases[] = {
        {"16 MiB of [", std::string(16 << 20, '['), "json",
         "arrays or objects nested more deeply than cards and their fields (byte 4); nothing imported"},
        {"an array in a field's array", R"([{"title": [[1]]}])", "json",
         "arrays or objects nested more deeply than cards and their fields (byte 13); nothing imported"},
        {"a NUL after the text", std::string("[{\"title\": \"a\"}]\0[{\"title\": \"b\"}]", 33), "json",
         "a NUL byte (byte 17), which no text holds; nothing imported"},
        {"a NUL in a text", std::string("[{\"title\": \"a\0b\"}]", 18), "json",
         "a NUL byte (byte 14), which no text holds; nothing imported"},
        {"endless NULs as JSON", "", "json", "a NUL byte (byte 1), which no text holds; nothing imported",
         "/dev/zero"},
        {"endless NULs as CSV", "", "csv", "line 1: a NUL byte, which no text holds; nothing imported",
         "/dev/zero"},
        {"a header of 400,000 columns", columns + "\r\nx,y\r\n", "csv",
         "the header's column 3, \"c3\", is not a field " + fields},
        {"16 MiB of one column's name", repeated("title,", (16 << 20) / 6), "csv",
         "the header names the field \"title\" twice"},
        {"only unknown names", "name,notes\r\nx,y\r\n", "csv",
         "the header's column 1, \"name\", is not a field " + fields},
        {"CR alone ends the lines", "title,category\rone,c\rtwo,c\r", "csv",
         "line 1: a CR that no LF follows (rows end with CR LF or with LF); nothing imported"},
        {"no card in JSON", " [ ] ", "json", "holds no card; nothing imported"},
        {"no card in CSV", "title,category\r\n", "csv", "holds no card; nothing imported"},
        {"65,536 cards", "[" + repeated("{},", 65535) + "{}]", "json",
         "65536 cards, at most 65535 are imported at once; nothing imported"},
        {"a 40 MB title", R"([{"title": ")" + std::string(40 << 20, 'x') + "\"}]", "json",
         "card 1: field title: more than 65536 bytes of text, at most 37 characters fit"},
        {"a 40 MB description cell", "title,description\r\nt,\"" + std::string(40 << 20, 'x') + "\"\r\n",
         "csv",
         "card 1: field description: more than 65536 bytes of text, at most 35 lines of 48 characters fit"},
        {"a row of 4,000,000 cells", "title,category\r\n" + std::string(4'000'000 - 1, ',') + "\r\n", "csv",
         "card 1: has 4000000 cells, the header 2"},
    };
    const std::string existing = dir.file("OLD.CRD");
    make_file(existing, {"one", "two"});
    const std::string before = read_file(existing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string from = c.from;
        if (from.empty()) {
            from = dir.file(std::string("input.") + c.format);
            write_file(from, c.text);
        }
        for (const std::string& target : {dir.file("NEW.CRD"), existing}) {
            SCOPED_TRACE(target);
            const LimitedRun r = run_limited({"import", target, "--from", from, "--format", c.format});
            ASSERT_FALSE(r.killed) << "still running after " << kRunSeconds << " s";
            EXPECT_EQ(r.exit_code, 1) << r.output.substr(0, 2000);
            EXPECT_TRUE(contains(r.output, c.message)) << r.output.substr(0, 2000);
            EXPECT_TRUE(contains(r.output, "nothing imported")) << r.output.substr(0, 2000);
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("NEW.CRD")));
        EXPECT_TRUE(read_file(existing) == before);
        EXPECT_EQ(names_in(dir.path()).size(), c.from.empty() ? 2u : 1u) << "no file made beside them";
        if (c.from.empty()) {
            std::filesystem::remove(from);
        }
    }
}

// Cards are written into the file as they are read, so a refusal near the
// end comes after thousands were written: the file is still byte for byte
// as it was (or, when it was new, not there), and no work file is left.
TEST(CrdtoolImportTest, ARefusalAtTheLastCardLeavesTheFileAsItWas) {
    TempDir dir;
    constexpr size_t kGood = 5000;  // more than two batches
    struct Case {
        const char* what;
        const char* format;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"a JSON card with no such field", "json", "[" + json_cards(kGood) + R"({"titel": "x"}])",
         "card 5001: has no field \"titel\""},
        {"JSON that breaks off", "json", "[" + json_cards(kGood) + R"({"title": "x"})", "not valid JSON"},
        {"a CSV row of the wrong size", "csv", "title,category,description\r\n" + csv_rows(kGood) + "x\r\n",
         "card 5001: has 1 cells, the header 3"},
        {"a CSV cell that is no number", "csv",
         "title,category,description,day\r\n" +
             [&] {
                 std::string rows;
                 for (size_t i = 0; i < kGood; ++i) {
                     rows += "t,c,d,1\r\n";
                 }
                 return rows;
             }() +
             "t,c,d,6th\r\n",
         "card 5001: field day: must be a whole number from 0 to 65535"},
    };
    const std::string existing = dir.file("OLD.CRD");
    make_file(existing, {"one", "two", "three"});
    const std::string before = read_file(existing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = dir.file(std::string("input.") + c.format);
        write_file(from, c.text);
        for (const std::string& target : {existing, dir.file("NEW.CRD")}) {
            SCOPED_TRACE(target);
            const LimitedRun r = run_limited({"import", target, "--from", from});
            ASSERT_FALSE(r.killed);
            EXPECT_EQ(r.exit_code, 1) << r.output;
            EXPECT_TRUE(contains(r.output, c.message)) << r.output;
            EXPECT_TRUE(contains(r.output, "nothing imported")) << r.output;
            EXPECT_EQ(names_in(dir.path()),
                      (std::vector<std::string>{"OLD.CRD", std::string("input.") + c.format}));
        }
        EXPECT_TRUE(read_file(existing) == before);
        std::filesystem::remove(from);
    }
    // The same cards without the last are taken, all of them.
    write_file(dir.file("good.json"), "[" + json_cards(kGood) + R"({"title": "last"}])");
    const LimitedRun r = run_limited({"import", existing, "--from", dir.file("good.json")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "imported 5001 cards into " + existing + " (5004 cards now)")) << r.output;
    const auto titles = testing::titles_in(FileSystem::real(), existing);
    ASSERT_EQ(titles.size(), 5004u);
    EXPECT_EQ(titles[3], "card 1");
    EXPECT_EQ(titles.back(), "last");
}

// Every character a description can hold, at many places of its lines, and
// texts that CSV quotes or guards: card `i` of the big file.
void fill_full_card(CardLayout& layout, uint32_t i) {
    layout.clear_buffer();
    const auto text = [&](const char* field, const std::string& value) {
        ASSERT_TRUE(set_field_text(layout.field_data(*layout.find_field(field)), value)) << field;
    };
    static const char* const kCategories[] = {"Work", "=1+2", "a, \"quoted\" one", "-minus", "\x82t\x82"};
    text("DAYVARIABLE", i % 7 == 0 ? "" : "Monday");
    text("MONTHVARIABLE", "March");
    text("IDEA_TITLE", "card " + std::to_string(i + 1) + (i % 3 == 0 ? ", with a comma" : ""));
    text("Category", kCategories[i % std::size(kCategories)]);
    store_u16(layout.field_data(*layout.find_field("DAY_NO")), 0, static_cast<uint16_t>(i % 40));
    store_u16(layout.field_data(*layout.find_field("YEARNO")), 0, static_cast<uint16_t>(i));
    const FieldDef& d = *layout.find_field("IDEA_DESCRIPTION");
    std::vector<std::string> lines(d.max_lines);
    uint32_t code = i;
    for (auto& line : lines) {
        for (size_t k = 0; k < d.cell_width(); ++k) {
            // Between plain letters, every code in turn but NUL, which ends a
            // text, and CR, which ends a line (each card has them all).
            if (k % 4 != 0) {
                line.push_back(static_cast<char>('a' + (i + k) % 26));
                continue;
            }
            do {
                code = (code + 1) % 256;
            } while (code == 0 || code == '\r');
            line.push_back(static_cast<char>(code));
        }
    }
    // Stored as the program stores typing: each line a paragraph of its own
    // (a card stored before soft breaks were recorded, whose lines read as
    // wrapped, comes back with the record that says its breaks are hard).
    ASSERT_TRUE(MultiLineText::set_paragraphs(layout.field_data(d), lines, d.max_lines, d.cell_width()));
}

// The biggest file, 65,535 cards with full descriptions (120 MB), exported
// as JSON and as CSV and imported into fresh files under the memory limit,
// from a file and from standard input: every card comes back byte for byte.
TEST(CrdtoolImportTest, TheBiggestFileComesBackCardForCardFromEveryFormat) {
    TempDir dir;
    constexpr uint32_t kCards = 65535;
    const std::string original = dir.file("BIG.CRD");
    {
        VirtualClock clock(test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        ASSERT_EQ(file.open(CardOpenMode::Create, original, layout), OpenStatus::Success);
        std::vector<uint8_t> records;
        for (uint32_t i = 0; i < kCards; ++i) {
            fill_full_card(layout, i);
            records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
            if (records.size() >= (size_t{8} << 20) || i + 1 == kCards) {
                ASSERT_EQ(file.append_all(records, CardFile::Commit::AtClose), CardStatus::Success);
                records.clear();
            }
        }
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    struct Case {
        const char* format;
        bool from_stdin;
    };
    for (const Case& c : {Case{"json", false}, Case{"csv", true}}) {
        SCOPED_TRACE(c.format);
        const std::string exported = dir.file(std::string("big.") + c.format);
        const std::string back = dir.file(std::string("BACK_") + c.format + ".CRD");
        const testing::RunResult out = testing::run_crdtool({"export", original, "--format", c.format});
        ASSERT_EQ(out.exit_code, 0);
        write_file(exported, out.output);
        ASSERT_GT(out.output.size(), size_t{100} << 20);
        const LimitedRun in =
            c.from_stdin ? run_limited({"import", back, "--from", "-", "--format", c.format}, exported)
                         : run_limited({"import", back, "--from", exported});
        ASSERT_FALSE(in.killed);
        ASSERT_EQ(in.exit_code, 0) << in.output;
        EXPECT_EQ(in.output, "imported 65535 cards into " + back + " (65535 cards now)\n");
        std::filesystem::remove(exported);

        // Both files hold their cards' records one after another in card
        // order (the index says where each is; neither has dead space), so
        // the records are compared where they lie, card by card.
        const std::string want = read_file(original), got = read_file(back);
        const auto u32_at = [](const std::string& bytes, size_t offset) {
            return load_u32(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), offset);
        };
        const size_t r = CardLayout::ideas().buffer_size();
        const size_t start = u32_at(want, 4) - kCards * r;
        ASSERT_EQ(u32_at(got, 8), kCards);
        ASSERT_EQ(u32_at(got, 4), start + kCards * r);
        for (uint32_t card = 0; card < kCards; ++card) {
            const size_t at = start + size_t{card} * r;
            ASSERT_EQ(want.compare(at, r, got, at, r), 0) << "card " << card + 1 << " differs";
        }
        EXPECT_EQ(testing::run_crdtool({"check", back}).exit_code, 0);
        std::filesystem::remove(back);
    }
}

}  // namespace
}  // namespace notionex
