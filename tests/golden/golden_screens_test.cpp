// Golden screens: every screen the program can show today, held to a recorded
// hash of its pixels, so a change that alters a screen does so on purpose.
//
// Each tests/golden/*.script is run through notionex-headless with a fixed clock
// on a fresh data directory; every `shot NAME` it takes is hashed (FNV-1a, 64
// bits, over the palette entry of each of the 640 x 350 pixels, row by row) and
// compared with the line `SCRIPT SHOT HASH` of tests/golden/hashes.txt. Screens
// that the headless runner cannot reach (the device-error panel) are drawn in
// process and listed under the script name `in-process`.
//
// To refresh a hash deliberately, after looking at the new screen:
//   NOTIONEX_GOLDEN_REFRESH=1 build-test/notionex_tests --gtest_filter='GoldenScreens.*'
// rewrites tests/golden/hashes.txt with the hashes of this build (the shots are
// left in /tmp/notionex-golden/SCRIPT/shots to be looked at); commit it with the
// change that altered the screen and say why.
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

#include "common/device_error_panel.h"
#include "files/file_test_support.h"
#include "platform/display/display.h"

namespace notionex {
namespace {

const std::string kGoldenDir = std::string(NOTIONEX_SOURCE_DIR) + "/tests/golden";
const std::string kTable = kGoldenDir + "/hashes.txt";
// The data directory's path is shown by the file dialog and the DELETE question,
// so it must be the same on every machine: a fixed folder per script, locked
// while a script runs in it.
const std::string kWorkRoot = "/tmp/notionex-golden";
constexpr const char* kClock = "2026-12-22 10:30:00";

std::string hex(uint64_t h) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

uint64_t fnv1a(uint64_t h, uint8_t byte) {
    return (h ^ byte) * 1099511628211ull;
}
constexpr uint64_t kFnvStart = 14695981039346656037ull;

std::string hash_of(const testing::Shot& shot) {
    uint64_t h = kFnvStart;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            h = fnv1a(h, static_cast<uint8_t>(shot.entry(x, y)));
    return hex(h);
}

std::string hash_of(const FrameBuffer& fb) {
    uint64_t h = kFnvStart;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            h = fnv1a(h, fb.at(x, y));
    return hex(h);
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
           "# how to refresh them. The hash is FNV-1a (64 bits) over the palette entries of the pixels.\n";
    for (const auto& [key, hash] : table)
        out << key.first << ' ' << key.second << ' ' << hash << '\n';
}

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

// Holds an exclusive lock on a file for as long as it lives.
class FileLock {
  public:
    explicit FileLock(const std::string& path) : m_fd(::open(path.c_str(), O_CREAT | O_RDWR, 0666)) {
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

// Runs one script on a fresh data directory and returns the hash of each shot.
std::map<std::string, std::string> run_script(const std::string& name) {
    namespace fs = std::filesystem;
    const std::string script = testing::read_file(kGoldenDir + "/" + name + ".script");
    const std::string work = kWorkRoot + "/" + name;
    std::error_code ec;
    fs::create_directories(work, ec);
    FileLock lock(work + ".lock");
    fs::remove_all(work + "/data", ec);
    fs::remove_all(work + "/shots", ec);
    fs::create_directories(work + "/shots", ec);
    const auto r =
        testing::run_program({testing::headless_binary(), "--dir", work + "/data", "--clock", kClock,
                              "--shots", work + "/shots", kGoldenDir + "/" + name + ".script"});
    EXPECT_EQ(r.exit_code, 3) << name << ": the script should end while the program waits\n" << r.output;
    std::map<std::string, std::string> hashes;
    for (const std::string& shot : shots_of(script))
        hashes[shot] = hash_of(testing::load_shot(work + "/shots/" + shot + ".png"));
    return hashes;
}

// The device-error panel over a striped screen, as it waits for its answer.
std::map<std::string, std::string> in_process_screens() {
    std::map<std::string, std::string> hashes;
    testing::ScriptedPresenter presenter;
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    for (int i = 0; i < 16; ++i)
        display.fill({i * 40, 0, i * 40 + 39, 349}, ColourNumber{i + 1});
    presenter.then([&] { hashes["device_error_panel"] = hash_of(display.frame_buffer()); });
    presenter.key(Key::Esc);
    (void)ask_about_device_error(display, "No space left on device");
    return hashes;
}

TEST(GoldenScreens, EveryShotMatchesItsRecordedHash) {
    std::vector<std::string> scripts;
    for (const auto& e : std::filesystem::directory_iterator(kGoldenDir))
        if (e.path().extension() == ".script")
            scripts.push_back(e.path().stem().string());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_FALSE(scripts.empty());

    Table actual;
    for (const std::string& script : scripts)
        for (const auto& [shot, hash] : run_script(script))
            actual[{script, shot}] = hash;
    for (const auto& [shot, hash] : in_process_screens())
        actual[{"in-process", shot}] = hash;

    if (const char* refresh = std::getenv("NOTIONEX_GOLDEN_REFRESH"); refresh && *refresh) {
        write_table(actual);
        GTEST_SKIP() << "rewrote " << kTable;
    }
    const Table expected = read_table();
    for (const auto& [key, hash] : actual) {
        const auto it = expected.find(key);
        if (it == expected.end())
            ADD_FAILURE() << "no recorded hash for " << key.first << ' ' << key.second << " (" << hash << ")";
        else
            EXPECT_EQ(hash, it->second) << key.first << ' ' << key.second << " changed: look at " << kWorkRoot
                                        << '/' << key.first << "/shots/" << key.second << ".png";
    }
    for (const auto& [key, hash] : expected)
        EXPECT_TRUE(actual.count(key)) << "recorded but not taken: " << key.first << ' ' << key.second;
}

}  // namespace
}  // namespace notionex
