// Golden screens: every screen the program can show, held to a recorded picture,
// so a change that alters a screen does so on purpose.
//
// Each tests/golden/*.script is run through notionex-headless with a fixed clock
// on a fresh data directory (which starts with the shipped sample idea files),
// ~/NOTIONEX in a home directory of its own (where the settings and drafts go
// too, to ~/.config/notionex and ~/.local/state/notionex), so the screens
// that show its path (the file dialog, the DELETE question, the active file)
// show "~/NOTIONEX" wherever the build folder lies;
// every `shot NAME` it takes is compared with the reference picture
// tests/golden/SCRIPT/NAME.png and with the line `SCRIPT NAME HASH` of
// tests/golden/hashes.txt (FNV-1a, 64 bits, over the palette entry of each of the
// 640 x 350 pixels, row by row). Screens that the headless runner cannot reach
// (the device-error panel) are drawn in process under the script name
// `in-process`. Each script is a test of its own, so they run side by side.
//
// A script may set the scene with lines of its own, which the program never
// sees:
//   #! ideas NAME COUNT   before the first run, data/NAME is an idea file of
//                         COUNT made-up ideas (the data directory is then not
//                         new, so no sample files are added)
//   #! open NAME          this run starts with data/NAME named on the command line
//   #! printer NAME       the printer writes to the file NAME in the home
//                         directory, beside the data directory (else it is
//                         offline)
//   #! damaged NAME CARD  then card CARD of data/NAME has a title without its
//                         end (its NUL written over), so that the file is refused
//                         until it is repaired
//   #! edited NAME CARD TITLE  then card CARD of data/NAME has the title TITLE
//                         (the rest of the line), its stamp kept: an edit
//   #! restart            the run ends here (the lines above may end in `crash`);
//                         the lines below are a new run on the same data directory
//
// Every script runs in BUILD/golden/SCRIPT of the build folder. When a shot
// differs, the new shot is BUILD/golden/SCRIPT/shots/NAME.png and
// BUILD/golden/SCRIPT/diff/NAME.png shows it dimmed with every changed pixel in
// light red; the failure names the first rectangle of changed pixels and both
// pictures.
//
// To record screens deliberately, after looking at the new pictures:
//   NOTIONEX_GOLDEN_RECORD=1 build-test/notionex_tests --gtest_filter='GoldenScreens*'
// rewrites the hashes and reference pictures of every script (narrow the filter,
// e.g. 'GoldenScreens/Script.Shots/add_idea', to record one script); commit them
// with the change that altered the screens and say why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cards/idea_card.h"
#include "common/device_error_panel.h"
#include "files/file_test_support.h"
#include "finding/idea_files.h"
#include "platform/display/display.h"
#include "platform/display/png_writer.h"

namespace notionex {
namespace {

namespace fs = std::filesystem;

const std::string kGoldenDir = std::string(NOTIONEX_SOURCE_DIR) + "/tests/golden";
const std::string kTable = kGoldenDir + "/hashes.txt";
// A folder per script in the build folder, locked while a script runs in it
// (two runs of the same build may overlap); each build has its own.
const std::string kWorkRoot = std::string(NOTIONEX_BINARY_DIR) + "/golden";
constexpr const char* kClock = "2026-12-22 10:30:00";
constexpr const char* kInProcess = "in-process";

bool recording() {
    for (const char* name : {"NOTIONEX_GOLDEN_RECORD", "NOTIONEX_GOLDEN_REFRESH"})
        if (const char* v = std::getenv(name); v && *v && std::string(v) != "0")
            return true;
    return false;
}

// A screen as palette entries, row by row.
struct Picture {
    std::vector<uint8_t> entries;
    bool ok = false;
    uint8_t at(int x, int y) const { return entries[static_cast<size_t>(y) * kScreenWidth + x]; }
};

Picture picture_of(const FrameBuffer& fb) {
    return {std::vector<uint8_t>(fb.data(), fb.data() + FrameBuffer::kSize), true};
}

// Reads a 640 x 350 PNG of palette colours; not ok when it cannot.
Picture read_picture(const std::string& path, std::string* why) {
    Picture p;
    int width = 0, height = 0;
    std::vector<Rgb> rgb;
    if (!read_png_rgb(path, &width, &height, &rgb, why))
        return p;
    if (width != kScreenWidth || height != kScreenHeight) {
        *why = path + " is not 640 x 350";
        return p;
    }
    p.entries.reserve(rgb.size());
    for (const Rgb& c : rgb) {
        const auto it = std::find_if(kPalette.begin(), kPalette.end(),
                                     [&](const Rgb& e) { return e.r == c.r && e.g == c.g && e.b == c.b; });
        if (it == kPalette.end()) {
            *why = path + " holds a colour outside the palette";
            return p;
        }
        p.entries.push_back(static_cast<uint8_t>(it - kPalette.begin()));
    }
    p.ok = true;
    return p;
}

FrameBuffer frame_of(const Picture& p) {
    FrameBuffer fb;
    std::copy(p.entries.begin(), p.entries.end(), fb.data());
    return fb;
}

std::string hash_of(const Picture& p) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t e : p.entries)
        h = (h ^ e) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// The bounding rectangle of the changed pixels reachable from the first changed
// pixel (row by row), stepping over gaps of up to kGap pixels, so one changed
// word or box is one rectangle.
PixelRect first_changed_rectangle(const Picture& a, const Picture& b, int* changed_pixels) {
    constexpr int kGap = 8;
    const auto differs = [&](int x, int y) { return a.at(x, y) != b.at(x, y); };
    *changed_pixels = 0;
    int fx = -1, fy = -1;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (differs(x, y)) {
                ++*changed_pixels;
                if (fx < 0)
                    fx = x, fy = y;
            }
    if (fx < 0)
        return {0, 0, -1, -1};
    PixelRect r{fx, fy, fx, fy};
    // Grow the rectangle while a changed pixel lies within kGap of it.
    for (bool grew = true; grew;) {
        grew = false;
        const int x0 = std::max(0, r.x1 - kGap), x1 = std::min(kScreenWidth - 1, r.x2 + kGap);
        const int y0 = std::max(0, r.y1 - kGap), y1 = std::min(kScreenHeight - 1, r.y2 + kGap);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (differs(x, y) && (x < r.x1 || x > r.x2 || y < r.y1 || y > r.y2)) {
                    r = {std::min(r.x1, x), std::min(r.y1, y), std::max(r.x2, x), std::max(r.y2, y)};
                    grew = true;
                }
    }
    return r;
}

// The new picture dimmed (black stays black, every other colour dark grey) with
// each changed pixel light red.
FrameBuffer difference_picture(const Picture& reference, const Picture& now) {
    FrameBuffer fb;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            fb.set(x, y, reference.at(x, y) != now.at(x, y) ? 12 : now.at(x, y) == 0 ? 0 : 8);
    return fb;
}

using Table = std::map<std::pair<std::string, std::string>, std::string>;

Table read_table() {
    Table table;
    std::istringstream in(testing::read_file(kTable));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string script, shot, hash;
        if (words >> script >> shot >> hash)
            table[{script, shot}] = hash;
    }
    return table;
}

void write_table(const Table& table) {
    std::ofstream out(kTable, std::ios::trunc);
    out << "# SCRIPT SHOT HASH: the golden screens of tests/golden/golden_screens_test.cpp, which says\n"
           "# how to record them. The hash is FNV-1a (64 bits) over the palette entries of the pixels;\n"
           "# the picture is tests/golden/SCRIPT/SHOT.png.\n";
    for (const auto& [key, hash] : table)
        out << key.first << ' ' << key.second << ' ' << hash << '\n';
}

// Holds an exclusive lock on a file for as long as it lives.
class FileLock {
  public:
    explicit FileLock(const std::string& path)
        : m_fd(::open(path.c_str(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0644)) {
        if (m_fd >= 0)
            (void)::flock(m_fd, LOCK_EX);
    }
    ~FileLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int m_fd;
};

// The `shot` names of a script, in the order it takes them.
std::vector<std::string> shots_of(const std::string& script) {
    std::vector<std::string> shots;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string command, name;
        if (words >> command >> name && command == "shot")
            shots.push_back(name);
    }
    return shots;
}

// One run of the program within a script: its lines and the file it opens.
struct Run {
    std::string lines, open, printer;
};

// What a script asks for: its runs and the idea files made before them.
struct Scene {
    std::vector<Run> runs{1};
    std::vector<std::pair<std::string, uint32_t>> idea_files;
    std::vector<std::pair<std::string, uint32_t>> damaged_cards;
    struct Edit {
        std::string file;
        uint32_t card = 0;
        std::string title;
    };
    std::vector<Edit> edits;
};

Scene scene_of(const std::string& script) {
    Scene scene;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string mark, what, name;
        if (!(words >> mark) || mark != "#!") {
            scene.runs.back().lines += line + "\n";
            continue;
        }
        words >> what >> name;
        if (what == "restart") {
            scene.runs.emplace_back();
        } else if (what == "open") {
            scene.runs.back().open = name;
        } else if (what == "printer") {
            scene.runs.back().printer = name;
        } else if (uint32_t count = 0; what == "ideas" && words >> count) {
            scene.idea_files.emplace_back(name, count);
        } else if (uint32_t card = 0; what == "damaged" && words >> card && card > 0) {
            scene.damaged_cards.emplace_back(name, card);
        } else if (what == "edited" && words >> card && card > 0) {
            std::string title;
            std::getline(words >> std::ws, title);
            scene.edits.push_back({name, card, title});
        } else {
            ADD_FAILURE() << "unknown scene line: " << line;
        }
    }
    return scene;
}

// Idea files of made-up ideas, each with its number in its title.
void write_made_up_ideas(const std::string& path, uint32_t count) {
    static const char* const kCategories[] = {"Garden", "Travel", "Books", "Cooking", "Business"};
    testing::write_ideas(FileSystem::real(), path, count, [](uint32_t i, IdeaCard& card) {
        EXPECT_TRUE(card.set_day_name("Monday"));
        EXPECT_TRUE(card.set_month_name("March"));
        card.set_day_no(3);
        card.set_year(1992);
        EXPECT_TRUE(card.set_category(kCategories[i % 5]));
        EXPECT_TRUE(card.set_title("Idea number " + std::to_string(i + 1)));
    });
}

// Runs one script on a fresh data directory and returns each shot's picture.
std::map<std::string, Picture> run_script(const std::string& name) {
    const std::string script = testing::read_file(kGoldenDir + "/" + name + ".script");
    const std::string work = kWorkRoot + "/" + name;
    std::error_code ec;
    fs::create_directories(work, ec);
    FileLock lock(work + ".lock");
    for (const char* sub : {"/home", "/shots", "/diff", "/runs"})
        fs::remove_all(work + sub, ec);
    const std::string home = work + "/home", data = home + "/NOTIONEX";
    for (const std::string& dir : {home, work + "/shots", work + "/runs"})
        fs::create_directories(dir, ec);
    const Scene scene = scene_of(script);
    if (!scene.idea_files.empty())
        fs::create_directories(data, ec);
    for (const auto& [file, count] : scene.idea_files)
        write_made_up_ideas(data + "/" + file, count);
    for (const Scene::Edit& e : scene.edits) {
        // Where write_made_up_ideas lays the card's title out (see below).
        std::string bytes = testing::read_file(data + "/" + e.file);
        const size_t title = 26 + 3748 + size_t{e.card - 1} * IdeaCard::kSize + IdeaCard::kTitleOffset;
        EXPECT_LT(e.title.size(), IdeaCard::kTitleSize);
        EXPECT_LE(title + IdeaCard::kTitleSize, bytes.size()) << e.file;
        if (title + IdeaCard::kTitleSize <= bytes.size() && e.title.size() < IdeaCard::kTitleSize) {
            std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(title), IdeaCard::kTitleSize, '\0');
            std::copy(e.title.begin(), e.title.end(), bytes.begin() + static_cast<ptrdiff_t>(title));
        }
        testing::write_file(data + "/" + e.file, bytes);
    }
    for (const auto& [file, card] : scene.damaged_cards) {
        // The title of a card as write_made_up_ideas lays the records out:
        // behind the header and the layout, one idea card after another.
        std::string bytes = testing::read_file(data + "/" + file);
        const size_t title = 26 + 3748 + size_t{card - 1} * IdeaCard::kSize + IdeaCard::kTitleOffset;
        EXPECT_LE(title + IdeaCard::kTitleSize, bytes.size()) << file;
        if (title + IdeaCard::kTitleSize <= bytes.size())
            std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(title), IdeaCard::kTitleSize, 'x');
        testing::write_file(data + "/" + file, bytes);
    }
    for (size_t i = 0; i < scene.runs.size(); ++i) {
        const Run& run = scene.runs[i];
        const std::string run_path = work + "/runs/" + std::to_string(i + 1) + ".script";
        testing::write_file(run_path, run.lines);
        std::vector<std::string> argv = {
            testing::headless_binary(), "--dir", data, "--clock", kClock, "--shots", work + "/shots"};
        if (!run.open.empty())
            argv.insert(argv.end(), {"--open", data + "/" + run.open});
        if (!run.printer.empty())
            argv.insert(argv.end(), {"--printer", home + "/" + run.printer});
        argv.push_back(run_path);
        // The settings and drafts in the script's own home too (empty base
        // directory variables count as unset), kept from run to run.
        const auto r = testing::run_program(argv, {"HOME=" + home, "XDG_CONFIG_HOME=", "XDG_STATE_HOME="});
        // Only the last run must end while the program waits; the earlier ones
        // may end any way (a `crash`, the exit icon).
        if (i + 1 == scene.runs.size())
            EXPECT_EQ(r.exit_code, 3) << name << ": the script should end while the program waits\n"
                                      << r.output;
        else
            EXPECT_NE(r.exit_code, 2) << name << " run " << i + 1 << " failed\n" << r.output;
    }
    std::map<std::string, Picture> pictures;
    for (const std::string& shot : shots_of(script)) {
        std::string why;
        pictures[shot] = read_picture(work + "/shots/" + shot + ".png", &why);
        EXPECT_TRUE(pictures[shot].ok) << name << ' ' << shot << ": " << why;
    }
    return pictures;
}

// The device-error panel over a striped screen, as it waits for its answer.
std::map<std::string, Picture> in_process_screens() {
    std::map<std::string, Picture> pictures;
    testing::ScriptedPresenter presenter;
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    for (int i = 0; i < 16; ++i)
        display.fill({i * 40, 0, i * 40 + 39, 349}, ColourNumber{i + 1});
    presenter.then([&] { pictures["device_error_panel"] = picture_of(display.frame_buffer()); });
    presenter.key(Key::Esc);
    (void)ask_about_device_error(display, "No space left on device");
    return pictures;
}

// Writes the script's pictures and hashes as the new references, and drops
// references to shots the script no longer takes.
void record(const std::string& script, const std::map<std::string, Picture>& pictures) {
    std::error_code ec;
    fs::create_directories(kWorkRoot, ec);
    FileLock lock(kWorkRoot + "/hashes.lock");
    Table table = read_table();
    std::erase_if(table, [&](const auto& row) { return row.first.first == script; });
    const std::string dir = kGoldenDir + "/" + script;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    for (const auto& [shot, picture] : pictures) {
        if (!picture.ok)
            continue;
        table[{script, shot}] = hash_of(picture);
        std::string why;
        EXPECT_TRUE(write_png(dir + "/" + shot + ".png", frame_of(picture), &why)) << why;
    }
    write_table(table);
}

// Holds every picture to its reference; on a difference writes the difference
// picture and names where the change begins.
void compare(const std::string& script, const std::map<std::string, Picture>& pictures) {
    const Table expected = read_table();
    for (const auto& [shot, picture] : pictures) {
        if (!picture.ok)
            continue;
        const std::string hash = hash_of(picture);
        const auto it = expected.find({script, shot});
        if (it == expected.end()) {
            ADD_FAILURE() << "no recorded hash for " << script << ' ' << shot << " (" << hash << ")";
            continue;
        }
        const std::string ref_path = kGoldenDir + "/" + script + "/" + shot + ".png";
        std::string why;
        const Picture reference = read_picture(ref_path, &why);
        if (!reference.ok) {
            ADD_FAILURE() << script << ' ' << shot << ": no reference picture: " << why;
            continue;
        }
        EXPECT_EQ(hash_of(reference), it->second)
            << ref_path << " does not hold the recorded screen; record it again";
        if (hash == it->second)
            continue;
        int changed = 0;
        const PixelRect r = first_changed_rectangle(reference, picture, &changed);
        const std::string diff_dir = kWorkRoot + "/" + script + "/diff";
        std::error_code ec;
        fs::create_directories(diff_dir, ec);
        const std::string diff_path = diff_dir + "/" + shot + ".png";
        EXPECT_TRUE(write_png(diff_path, difference_picture(reference, picture), &why)) << why;
        ADD_FAILURE() << script << ' ' << shot << " changed: " << changed
                      << " pixels differ, the first from (" << r.x1 << ',' << r.y1 << ") to (" << r.x2 << ','
                      << r.y2 << ")\n  reference " << ref_path << "\n  now       " << kWorkRoot << '/'
                      << script << "/shots/" << shot << ".png\n  changes   " << diff_path;
    }
    for (const auto& [key, hash] : expected) {
        if (key.first == script) {
            EXPECT_TRUE(pictures.count(key.second))
                << "recorded but not taken: " << script << ' ' << key.second;
        }
    }
}

std::vector<std::string> scripts() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kGoldenDir, ec))
        if (e.path().extension() == ".script")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    names.push_back(kInProcess);
    return names;
}

class Script : public ::testing::TestWithParam<std::string> {};

TEST_P(Script, Shots) {
    const std::string& script = GetParam();
    const auto pictures = script == kInProcess ? in_process_screens() : run_script(script);
    ASSERT_FALSE(pictures.empty()) << script << " takes no shot";
    if (recording()) {
        record(script, pictures);
        GTEST_SKIP() << "recorded " << script;
    }
    compare(script, pictures);
}

INSTANTIATE_TEST_SUITE_P(GoldenScreens, Script, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The differences a failure reports: the first rectangle of changed pixels,
// gaps of a few pixels bridged, and the difference picture's marks.
TEST(GoldenScreensDifference, NamesTheFirstChangedRectangleAndMarksEveryChangedPixel) {
    FrameBuffer base;
    const Picture a = picture_of(base);
    FrameBuffer changed = base;
    changed.set(100, 20, 15);
    changed.set(106, 24, 15);   // within the gap: the same rectangle
    changed.set(400, 300, 15);  // far away: not part of the first
    const Picture b = picture_of(changed);
    int count = 0;
    const PixelRect r = first_changed_rectangle(a, b, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(r.x1, 100);
    EXPECT_EQ(r.y1, 20);
    EXPECT_EQ(r.x2, 106);
    EXPECT_EQ(r.y2, 24);
    EXPECT_EQ(first_changed_rectangle(a, a, &count).x2, -1);
    EXPECT_EQ(count, 0);
    const FrameBuffer marks = difference_picture(a, b);
    EXPECT_EQ(marks.at(100, 20), 12);
    EXPECT_EQ(marks.at(400, 300), 12);
    EXPECT_EQ(marks.at(101, 20), 0);
}

}  // namespace
}  // namespace notionex
