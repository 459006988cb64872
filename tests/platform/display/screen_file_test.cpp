#include "platform/display/screen_file.h"

#include <gtest/gtest.h>

#include <optional>

#include "test_support.h"

namespace notionex {
namespace {

// A person at the keyboard: presses one key once `after_ms` of the program's
// pauses have passed (a blocking wait gets it whenever it comes), or never.
class Person : public Presenter {
  public:
    explicit Person(std::optional<long> after_ms) : m_after_ms(after_ms) {}
    void present(const FrameBuffer&) override {}
    InputEvent wait_event() override {
        ++waits;
        if (!m_after_ms || m_pressed)
            return InputEvent::quit();  // nobody comes: only the window's close ends the wait
        return press();
    }
    std::optional<InputEvent> poll_event() override {
        if (m_after_ms && !m_pressed && paused_ms >= *m_after_ms)
            return press();
        return std::nullopt;
    }
    void pause_ms(int ms) override { paused_ms += ms; }
    bool wait_for_input(int) override { return false; }

    long paused_ms = 0;
    int waits = 0;

  private:
    InputEvent press() {
        m_pressed = true;
        return InputEvent::of_key(make_key(Key::Character, 'x'));
    }
    std::optional<long> m_after_ms;
    bool m_pressed = false;
};

// The first screen says "Press any key to begin" and so waits for the key (0
// seconds); the other screens leave by themselves after their time.
TEST(ScreenFile, APictureOfNoSecondsWaitsForAKeyOthersLeaveInTime) {
    struct Case {
        const char* what;
        int seconds;
        int mode;
        std::optional<long> key_after_ms;
        bool ends_by_itself;
        long paused_ms;
    };
    const Case cases[] = {
        {"until a key: the key ends it", 0, 1, 60000, true, 0},
        {"until a key: it never times out", 0, 1, std::nullopt, false, 0},
        {"3 seconds, nobody presses", 3, 1, std::nullopt, true, 3000},
        {"3 seconds, a key after 1 s", 3, 1, 1000, true, 1000},
        {"mode 0, nobody presses", 0, 0, std::nullopt, true, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        FrameBuffer picture;
        const std::vector<uint8_t> bytes = encode_screen_file(picture, c.seconds);
        testing::write_file(dir.file("S.OVL"), std::string(bytes.begin(), bytes.end()));
        Person person(c.key_after_ms);
        Display d(person);
        bool quit = false;
        try {
            EXPECT_EQ(run_screen_file(d, FileSystem::real(), dir.file("S.OVL"), c.mode),
                      ScreenFileResult::Started);
        } catch (const QuitRequested&) {
            quit = true;
        }
        EXPECT_EQ(quit, !c.ends_by_itself);
        EXPECT_EQ(person.paused_ms, c.paused_ms);
    }
}

// The shipped screens: the first waits for the key it asks for, the exit screen
// keeps its time.
TEST(ScreenFile, TheShippedFirstScreenWaitsForItsKey) {
    const std::pair<const char*, int> screens[] = {{"OVL0001.OVL", 0}, {"OVL0003.OVL", 2}};
    for (const auto& [name, seconds] : screens) {
        const std::string text = testing::read_file(std::string(NOTIONEX_BINARY_DIR) + "/share/" + name);
        ScreenPicture picture;
        ASSERT_TRUE(decode_screen_file(std::vector<uint8_t>(text.begin(), text.end()), &picture)) << name;
        EXPECT_EQ(picture.seconds, seconds) << name;
    }
}

}  // namespace
}  // namespace notionex
