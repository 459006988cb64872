/*
 * Checks the picture table compiled into the program and, where NOTIONEX_IMAGE_BUILDER is defined,
 * the build tool that writes such tables and icons. The table tests look pictures up by name and
 * compare size, palette range and colour count. The builder tests write small text pictures into a
 * scratch folder, run the tool through the shell and read back its generated source, error text,
 * PNG or SVG. The last test joins the two halves: an icon made from a picture's text source must
 * equal the one picture_icon makes from the compiled-in picture.
 */
#include "platform/display/image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/picture_icon.h"

namespace notionex {
namespace {

struct NamedSize {
    const char* name;
    int width;
    int height;
};

// Every picture the screens draw, at the size its hot spot or clip rectangle was laid out for.
constexpr NamedSize kNamedImages[] = {
    {"help", 65, 40},           {"quotes", 65, 40},       {"resources", 65, 40},
    {"exit", 65, 40},           {"ideas_column", 65, 40}, {"printing_column", 65, 40},
    {"viewing_column", 65, 40}, {"file_mgr", 63, 50},     {"fm_new", 63, 51},
    {"fm_select", 63, 51},      {"fm_rename", 63, 51},    {"fm_delete", 63, 51},
    {"card_save", 57, 34},      {"card_delete", 40, 36},  {"card_help", 53, 27},
    {"search_text", 57, 29},    {"search_list", 63, 38},  {"search_help", 53, 26},
};

TEST(ImageTable, EveryNamedImageIsThereAtItsSizeWithPaletteEntriesOnly) {
    for (const NamedSize& want : kNamedImages) {
        // The assertions below do not print the picture's name, so the trace is what tells which
        // entry failed.
        SCOPED_TRACE(want.name);
        const Image* image = find_image(want.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->name, want.name);
        EXPECT_EQ(image->width, want.width);
        EXPECT_EQ(image->height, want.height);
        std::set<int> colours;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                // Palette indexes run from 0 to 15. The ASSERT leaves the whole test at the first
                // bad pixel, so a broken picture gives one message rather than thousands, and the
                // pictures after it are not checked.
                ASSERT_LT(image->at(x, y), 16) << "at " << x << "," << y;
                colours.insert(image->at(x, y));
            }
        }
        // Real artwork: an outline, a background and some colour, not a blank plate.
        EXPECT_GE(colours.size(), 4u);
    }
}

TEST(ImageTable, UnknownNamesGiveNull) {
    // Near misses for an exact lookup: wrong case, a trailing blank, a prefix ("hel") and a longer
    // name ("helpx"), which a comparison over the shorter length would accept. "aaa" and "zzz"
    // sort before and after the names listed above, so a search by order is tried past both ends.
    for (const char* name : {"", "Help", "help ", "hel", "helpx", "zzz", "aaa"}) {
        EXPECT_EQ(find_image(name), nullptr) << '"' << name << '"';
    }
}

#ifdef NOTIONEX_IMAGE_BUILDER

// A file that cannot be opened reads as an empty string, with no error of its own. Callers notice
// it when the text they look for is not found.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the build tool the way the build does and returns its exit status;
// its error output goes to `*errors`.
int run_builder(const std::filesystem::path& dir, const std::filesystem::path& source, std::string* errors) {
    std::filesystem::path err = dir / "errors.txt";
    // The single quotes keep a path with blanks in one piece for the shell. Errors go to a file
    // because std::system hands back a status but no output; the shell truncates that file on each
    // run, so messages of an earlier run do not linger.
    std::string command = std::string("'") + NOTIONEX_IMAGE_BUILDER + "' --out '" +
                          (dir / "images.cpp").string() + "' '" + source.string() + "' 2>'" + err.string() +
                          "'";
    // On POSIX this is a wait status, not the plain exit code: an exit code of 1 arrives as 256.
    // Compare it only with zero.
    int status = std::system(command.c_str());
    *errors = read_all(err);
    return status;
}

// The text form of the pictures is read by the build tool alone; these tests run
// the tool as the build does and look at what it writes or says.
// A folder of this test process's own, so that runs side by side never meet.
std::filesystem::path fresh_dir(const char* name) {
    std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / (std::string(name) + "-" + std::to_string(::getpid()));
    // Process numbers are reused, so a folder left by an earlier run may bear the same name. An
    // old images.cpp in it would upset the checks that nothing was written. Removing a folder that
    // does not exist is no error.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ImageBuilder, ReadsHeaderCommentsAndEveryKeyCharacter) {
    const std::filesystem::path dir = fresh_dir("image_builder_keys");
    const std::filesystem::path source = dir / "all_keys.txt";
    // Binary mode keeps the mixed \r\n and \n endings as written. The header keys come in an
    // unusual order and with odd blanks. The first pixel row starts with '#', which opens a
    // comment above the header but must count as a pixel once name, width and height are known.
    std::ofstream(source, std::ios::binary) << "# the sixteen entries in order\r\n"
                                               "\n"
                                               "height: 2\n"
                                               "name: all_keys\n"
                                               "  width :16\n"
                                               "#BGCRMN.DbgcrmYW\r\n"
                                               "WYmrcgbD.NMRCGB#\n"
                                               "\n";
    std::string errors;
    ASSERT_EQ(run_builder(dir, source, &errors), 0) << errors;
    const std::string generated = read_all(dir / "images.cpp");
    EXPECT_NE(generated.find("{\"all_keys\", 16, 2, kPixels_all_keys}"), std::string::npos) << generated;
    // The expected values follow from the two rows: the first lists the sixteen key characters in
    // palette order, '#' as 0 up to 'W' as 15, and the second lists them backwards. The text is
    // matched exactly, so a change in the tool's spacing or line breaks must be repeated here.
    std::string rows = "kPixels_all_keys[] = {\n   ";
    for (int i = 0; i < 16; ++i)
        rows.append(" ").append(std::to_string(i)).append(",");
    rows += "\n   ";
    for (int i = 15; i >= 0; --i)
        rows.append(" ").append(std::to_string(i)).append(",");
    rows += "\n};";
    EXPECT_NE(generated.find(rows), std::string::npos) << generated;
    std::filesystem::remove_all(dir);
}

struct BadSource {
    const char* what;
    std::string text;
    // Counted from 1. Where the text stops too early it is the last line there is: three header
    // lines and a single row of two give 4.
    int line;
};

TEST(ImageBuilder, RejectsMalformedTextNamingTheLine) {
    const std::string head = "name: x\nwidth: 3\nheight: 2\n";  // rows start on line 4
    const BadSource cases[] = {
        {"unknown pixel character", head + "#.#\n#x#\n", 5},
        {"blank inside a row", head + "# #\n###\n", 4},
        {"tab inside a row", head + "##\t\n###\n", 4},
        {"row too short (trailing blank lost)", head + "##\n###\n", 4},
        {"row too long", head + "###\n####\n", 5},
        {"empty line among the rows", head + "###\n\n###\n", 5},
        {"too few rows", head + "###\n", 4},
        {"no rows at all", head, 3},
        {"an extra row", head + "###\n###\n###\n", 6},
        {"header never complete", "name: x\nwidth: 3\n", 2},
        {"pixel row before the header ends", "name: x\nwidth: 3\n.#.\n", 3},
        {"unknown header key", "name: x\ncolour: 3\n", 2},
        {"duplicate key", "name: x\nwidth: 3\nwidth: 4\n", 3},
        {"zero width", "name: x\nwidth: 0\nheight: 1\n.\n", 2},
        {"width beyond the screen", "name: x\nwidth: 641\nheight: 1\n", 2},
        {"height beyond the screen", "name: x\nwidth: 1\nheight: 351\n", 3},
        {"size with a suffix", "name: x\nwidth: 3px\nheight: 1\n", 2},
        {"negative size", "name: x\nwidth: -3\nheight: 1\n", 2},
        {"huge size", "name: x\nwidth: 99999999999\nheight: 1\n", 2},
        {"empty name", "name:\nwidth: 1\nheight: 1\n.\n", 1},
        {"name with a path", "name: ../x\nwidth: 1\nheight: 1\n.\n", 1},
        {"name with a capital", "name: Help\nwidth: 1\nheight: 1\n.\n", 1},
    };
    const std::filesystem::path dir = fresh_dir("image_builder_faults");
    for (const BadSource& c : cases) {
        SCOPED_TRACE(c.what);
        // The file name has to match the `name: x` of the cases, since the tool also refuses a
        // picture whose name differs from its file's. Each case overwrites the same file.
        const std::filesystem::path source = dir / "x.txt";
        std::ofstream(source, std::ios::binary | std::ios::trunc) << c.text;
        std::string errors;
        EXPECT_NE(run_builder(dir, source, &errors), 0);
        const std::string where = source.string() + ":" + std::to_string(c.line) + ": error: ";
        const size_t at = errors.find(where);
        EXPECT_NE(at, std::string::npos) << errors;
        // At least two characters must follow the prefix, so a bare line end after "error: " does
        // not pass as a message.
        EXPECT_GT(errors.size(), at + where.size() + 1) << "a message follows: " << errors;
        // The folder is shared by all the cases, so an output written by one would make the later
        // ones fail here too.
        EXPECT_FALSE(std::filesystem::exists(dir / "images.cpp"));
    }
    std::filesystem::remove_all(dir);
}

TEST(ImageBuilder, FailsOnAMalformedSourceNamingFileAndLineAndWritesNothing) {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "image_builder_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    std::filesystem::path bad = dir / "broken.txt";
    std::ofstream(bad) << "name: broken\nwidth: 4\nheight: 2\n#..#\n#.?#\n";
    std::string errors;
    EXPECT_NE(run_builder(dir, bad, &errors), 0);
    EXPECT_NE(errors.find("broken.txt:5: error: column 3: '?'"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "images.cpp"));

    // The text itself is well formed; only its name, "broken", disagrees with the file's, "other".
    std::filesystem::path misnamed = dir / "other.txt";
    std::ofstream(misnamed) << "name: broken\nwidth: 1\nheight: 1\n#\n";
    EXPECT_NE(run_builder(dir, misnamed, &errors), 0);
    EXPECT_NE(errors.find("other.txt"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "images.cpp"));

    // The good source comes last because it creates images.cpp, which the checks above require to
    // be absent.
    std::filesystem::path good = dir / "fine.txt";
    std::ofstream(good) << "name: fine\nwidth: 2\nheight: 1\n#W\n";
    EXPECT_EQ(run_builder(dir, good, &errors), 0) << errors;
    std::string generated = read_all(dir / "images.cpp");
    EXPECT_NE(generated.find("{\"fine\", 2, 1, kPixels_fine}"), std::string::npos) << generated;
    std::filesystem::remove_all(dir);
}

// Reads an RGBA PNG; an empty vector when it cannot.
std::vector<uint8_t> read_rgba(const std::filesystem::path& path, int* width, int* height) {
    png_image png{};
    // libpng's simplified interface needs a zeroed struct with the version set before the first
    // call.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.string().c_str()))
        return {};
    // The format is set after the header is read, because that call fills in the file's own
    // format. PNG_IMAGE_SIZE depends on it: 32 x 32 pixels at 4 bytes make 4096.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed without gaps, which the callers' index sums rely on.
    // Width and height are stored only after this succeeds, so on failure the caller's values stay
    // as they were.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = static_cast<int>(png.width);
    *height = static_cast<int>(png.height);
    return pixels;
}

// A desktop icon: the drawing without its light grey ground, stretched to the
// display's pixel shape, fills the square (less a margin) centred on a
// transparent ground.
TEST(ImageBuilder, MakesASquareIconOfTheDrawingOnATransparentGround) {
    const std::filesystem::path dir = fresh_dir("image_builder_icon");
    const std::filesystem::path source = dir / "dot.txt";
    // Drawn: two pixels, black then white, in a light grey ground.
    std::ofstream(source) << "name: dot\nwidth: 4\nheight: 3\n....\n.#W.\n....\n";
    const std::filesystem::path icon = dir / "dot.png";
    const std::string builder = std::string("'") + NOTIONEX_IMAGE_BUILDER + "'";
    ASSERT_EQ(
        std::system((builder + " --icon dot 32 '" + icon.string() + "' '" + source.string() + "'").c_str()),
        0);
    int w = 0, h = 0;
    const std::vector<uint8_t> rgba = read_rgba(icon, &w, &h);
    ASSERT_FALSE(rgba.empty());
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 32);
    const auto pixel = [&](int x, int y) {
        // Four bytes a pixel in rows of 32: pixel (16, 5) starts at byte (5 * 32 + 16) * 4 = 704.
        // The row length is fixed here, so the size checks above must come first and must stop the
        // test.
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // 30 px of room: the drawing is 2 wide and 1.37 tall, so 30 x 21 from (1, 5).
    EXPECT_EQ(pixel(0, 16)[3], 0);
    EXPECT_EQ(pixel(16, 3)[3], 0);
    // Each drawn pixel becomes 15 columns wide: black fills columns 1 to 15 and white 16 to 30,
    // both in rows 5 to 25. The points tested are corners of these blocks and spots just outside
    // them.
    EXPECT_EQ(pixel(1, 5), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(15, 25), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(16, 5), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(30, 25), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(31, 16)[3], 0);
    EXPECT_EQ(pixel(16, 26)[3], 0);

    // A picture that is not among the sources, or a size out of range, is refused.
    const std::string refused[] = {"--icon none 32", "--icon dot 8", "--icon dot big"};
    for (const std::string& args : refused) {
        SCOPED_TRACE(args);
        // The successful run above left an icon under this name, and it would be taken for output
        // of the refused run.
        std::filesystem::remove(icon);
        EXPECT_NE(std::system((builder + " " + args + " '" + icon.string() + "' '" + source.string() +
                               "' 2>/dev/null")
                                  .c_str()),
                  0);
        EXPECT_FALSE(std::filesystem::exists(icon));
    }
    std::filesystem::remove_all(dir);
}

// The scalable icon: the drawing placed as on the PNG icons (here 240 x 110 of
// the 256-unit square, from (8, 73)), one path a colour, in picture pixels.
TEST(ImageBuilder, MakesAScalableIconOfTheDrawingOnePathAColour) {
    const std::filesystem::path dir = fresh_dir("image_builder_svg");
    const std::filesystem::path source = dir / "dot.txt";
    // Three pixels are drawn, one black and two white, so the scale is 240 / 3 = 80 across and,
    // with pixels 1.37 times as tall as wide, about 110 down. Path coordinates count from the
    // drawing's corner, not the picture's, so black starts at 0 0. The two white pixels share one
    // run, h2.
    std::ofstream(source) << "name: dot\nwidth: 5\nheight: 3\n.....\n.#WW.\n.....\n";
    const std::filesystem::path icon = dir / "dot.svg";
    const std::string builder = std::string("'") + NOTIONEX_IMAGE_BUILDER + "'";
    ASSERT_EQ(std::system((builder + " --svg dot '" + icon.string() + "' '" + source.string() + "'").c_str()),
              0);
    EXPECT_EQ(
        read_all(icon),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\" "
        "shape-rendering=\"crispEdges\">\n"
        "  <g transform=\"translate(8 73) scale(80 110)\">\n"
        "    <path fill=\"#000000\" d=\"M0 0h1v1h-1z\"/>\n"
        "    <path fill=\"#FFFFFF\" d=\"M1 0h2v1h-2z\"/>\n"
        "  </g>\n"
        "</svg>\n");
    std::filesystem::remove_all(dir);
}

// One drawing for the window and the desktop: the icon the build installs is
// the window's icon (picture_icon) pixel for pixel, at every size installed.
TEST(ImageBuilder, TheInstalledIconIsTheWindowsIcon) {
    const std::filesystem::path dir = fresh_dir("image_builder_same_icon");
    const Image* picture = find_image("ideas_column");
    ASSERT_NE(picture, nullptr);
    // The tool reads the text source while the window's icon comes from the compiled-in table, so
    // a table out of step with its source shows up here as well.
    const std::string source = std::string(NOTIONEX_SOURCE_DIR) + "/data/images/ideas_column.txt";
    const std::string builder = std::string("'") + NOTIONEX_IMAGE_BUILDER + "'";
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::filesystem::path icon = dir / (std::to_string(size) + ".png");
        ASSERT_EQ(std::system((builder + " --icon ideas_column " + std::to_string(size) + " '" +
                               icon.string() + "' '" + source + "'")
                                  .c_str()),
                  0);
        int w = 0, h = 0;
        const std::vector<uint8_t> rgba = read_rgba(icon, &w, &h);
        // If the icon could not be read, w is still 0 and the test stops here, before the loop
        // indexes an empty vector.
        ASSERT_EQ(w, size);
        ASSERT_EQ(h, size);
        const std::vector<uint32_t> window = picture_icon(*picture, size);
        // Differences are counted and checked once, so a bad icon gives one line per size instead
        // of up to 65536 at size 256.
        int differing = 0;
        for (size_t i = 0; i < window.size(); ++i) {
            const uint8_t* p = &rgba[i * 4];
            // The PNG's bytes come as red, green, blue, alpha and are packed with alpha on top to
            // match picture_icon: opaque black, 0 0 0 255, becomes 0xFF000000. Widening to 32 bits
            // before the shift keeps an alpha of 128 or more out of an int's sign bit.
            const uint32_t argb = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            // A transparent pixel's colour is not kept by every PNG writer.
            differing += p[3] == 0 ? (window[i] >> 24 != 0) : argb != window[i];
        }
        EXPECT_EQ(differing, 0);
    }
    std::filesystem::remove_all(dir);
}

#endif

}  // namespace
}  // namespace notionex
