#include "platform/display/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tools/image_source.h"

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
        SCOPED_TRACE(want.name);
        const Image* image = find_image(want.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->name, want.name);
        EXPECT_EQ(image->width, want.width);
        EXPECT_EQ(image->height, want.height);
        std::set<int> colours;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                ASSERT_LT(image->at(x, y), 16) << "at " << x << "," << y;
                colours.insert(image->at(x, y));
            }
        }
        // Real artwork: an outline, a background and some colour, not a blank plate.
        EXPECT_GE(colours.size(), 4u);
    }
}

TEST(ImageTable, UnknownNamesGiveNull) {
    for (const char* name : {"", "Help", "help ", "hel", "helpx", "zzz", "aaa"}) {
        EXPECT_EQ(find_image(name), nullptr) << '"' << name << '"';
    }
}

TEST(ImageSource, ReadsHeaderCommentsAndEveryKeyCharacter) {
    const std::string text =
        "# the sixteen entries in order\r\n"
        "\n"
        "height: 2\n"
        "name: all_keys\n"
        "  width :16\n"
        "#BGCRMN.DbgcrmYW\r\n"
        "WYmrcgbD.NMRCGB#\n"
        "\n";
    ImageSource image;
    ImageSourceStatus status = parse_image_source(text, &image);
    ASSERT_TRUE(status.ok()) << status.line << ": " << status.message;
    EXPECT_EQ(image.name, "all_keys");
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 2);
    ASSERT_EQ(image.pixels.size(), 32u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(image.pixels[static_cast<size_t>(i)], i);
        EXPECT_EQ(image.pixels[static_cast<size_t>(16 + i)], 15 - i);
        EXPECT_EQ(key_from_pixel(static_cast<uint8_t>(i)), kImagePaletteKey[static_cast<size_t>(i)]);
    }
}

struct BadSource {
    const char* what;
    std::string text;
    ImageSourceFault fault;
    int line;
};

TEST(ImageSource, RejectsMalformedTextNamingTheLine) {
    const std::string head = "name: x\nwidth: 3\nheight: 2\n";  // rows start on line 4
    const BadSource cases[] = {
        {"unknown pixel character", head + "#.#\n#x#\n", ImageSourceFault::kUnknownCharacter, 5},
        {"blank inside a row", head + "# #\n###\n", ImageSourceFault::kUnknownCharacter, 4},
        {"tab inside a row", head + "##\t\n###\n", ImageSourceFault::kUnknownCharacter, 4},
        {"row too short (trailing blank lost)", head + "##\n###\n", ImageSourceFault::kRowLength, 4},
        {"row too long", head + "###\n####\n", ImageSourceFault::kRowLength, 5},
        {"empty line among the rows", head + "###\n\n###\n", ImageSourceFault::kRowLength, 5},
        {"too few rows", head + "###\n", ImageSourceFault::kMissingRows, 4},
        {"no rows at all", head, ImageSourceFault::kMissingRows, 3},
        {"an extra row", head + "###\n###\n###\n", ImageSourceFault::kExtraText, 6},
        {"header never complete", "name: x\nwidth: 3\n", ImageSourceFault::kMissingRows, 2},
        {"pixel row before the header ends", "name: x\nwidth: 3\n.#.\n", ImageSourceFault::kBadHeaderLine, 3},
        {"unknown header key", "name: x\ncolour: 3\n", ImageSourceFault::kBadHeaderLine, 2},
        {"duplicate key", "name: x\nwidth: 3\nwidth: 4\n", ImageSourceFault::kDuplicateKey, 3},
        {"zero width", "name: x\nwidth: 0\nheight: 1\n.\n", ImageSourceFault::kBadSize, 2},
        {"width beyond the screen", "name: x\nwidth: 641\nheight: 1\n", ImageSourceFault::kBadSize, 2},
        {"height beyond the screen", "name: x\nwidth: 1\nheight: 351\n", ImageSourceFault::kBadSize, 3},
        {"size with a suffix", "name: x\nwidth: 3px\nheight: 1\n", ImageSourceFault::kBadSize, 2},
        {"negative size", "name: x\nwidth: -3\nheight: 1\n", ImageSourceFault::kBadSize, 2},
        {"huge size", "name: x\nwidth: 99999999999\nheight: 1\n", ImageSourceFault::kBadSize, 2},
        {"empty name", "name:\nwidth: 1\nheight: 1\n.\n", ImageSourceFault::kBadName, 1},
        {"name with a path", "name: ../x\nwidth: 1\nheight: 1\n.\n", ImageSourceFault::kBadName, 1},
        {"name with a capital", "name: Help\nwidth: 1\nheight: 1\n.\n", ImageSourceFault::kBadName, 1},
    };
    for (const BadSource& c : cases) {
        SCOPED_TRACE(c.what);
        ImageSource image;
        ImageSourceStatus status = parse_image_source(c.text, &image);
        EXPECT_EQ(status.fault, c.fault) << status.message;
        EXPECT_EQ(status.line, c.line) << status.message;
        EXPECT_FALSE(status.message.empty());
    }
}

#ifdef NOTIONEX_IMAGE_BUILDER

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
    std::string command = std::string("'") + NOTIONEX_IMAGE_BUILDER + "' --out '" +
                          (dir / "images.cpp").string() + "' '" + source.string() + "' 2>'" + err.string() +
                          "'";
    int status = std::system(command.c_str());
    *errors = read_all(err);
    return status;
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

    std::filesystem::path misnamed = dir / "other.txt";
    std::ofstream(misnamed) << "name: broken\nwidth: 1\nheight: 1\n#\n";
    EXPECT_NE(run_builder(dir, misnamed, &errors), 0);
    EXPECT_NE(errors.find("other.txt"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(dir / "images.cpp"));

    std::filesystem::path good = dir / "fine.txt";
    std::ofstream(good) << "name: fine\nwidth: 2\nheight: 1\n#W\n";
    EXPECT_EQ(run_builder(dir, good, &errors), 0) << errors;
    std::string generated = read_all(dir / "images.cpp");
    EXPECT_NE(generated.find("{\"fine\", 2, 1, kPixels_fine}"), std::string::npos) << generated;
    std::filesystem::remove_all(dir);
}

#endif

}  // namespace
}  // namespace notionex
