// The include direction: every #include "..." or <...> of a project header
// under src/ points down the layers of cmake/layers.cmake or stays in its own
// folder, never up or sideways; a header of the system or of a library other
// than the C++ standard library (<unistd.h>, <SDL.h>, <cups/cups.h>) is
// included only by the platform and the tools, the stand-in for the machine.
// The table names folders: a layer (cards/), a room of the platform
// (platform/base/), and a file belongs to the deepest folder of the table
// that holds it. No source of the product includes the test doubles of
// platform/testing/, and only the programs include the SDL window.
// Each layer's library hands on only its own headers (and those of the layers
// it uses): never the whole source tree. The table is the one the build uses
// (written to the build's generated/layers.txt). The same check runs once on a
// small fixture tree with bad includes, to show that it does fail, naming the
// file and the include.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace notionex {
namespace {

// Layers (and the platform's rooms) bottom to top, each a folder under src/
// with the folders it may include.
struct LayerTable {
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> uses;

    // The position from the bottom; -1 for a folder that is no layer.
    int rank(const std::string& layer) const {
        const auto it = std::find(order.begin(), order.end(), layer);
        return it == order.end() ? -1 : static_cast<int>(it - order.begin());
    }
    // The deepest folder of the table that holds `path` (a path under src/,
    // of a file or of an include); "" when none does.
    std::string folder_of(const std::string& path) const {
        std::string best;
        for (const std::string& folder : order)
            if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                path[folder.size()] == '/' && folder.size() > best.size())
                best = folder;
        return best;
    }
    bool may_use(const std::string& layer, const std::string& used) const {
        const auto it = uses.find(layer);
        return it != uses.end() && std::find(it->second.begin(), it->second.end(), used) != it->second.end();
    }
    // Whether `layer` may use `folder` or a folder inside it (the platform
    // library hands on all of src/platform/, whose rooms the others use).
    bool may_use_within(const std::string& layer, const std::string& folder) const {
        const auto it = uses.find(layer);
        return it != uses.end() &&
               std::any_of(it->second.begin(), it->second.end(), [&](const std::string& u) {
                   return u == folder || u.rfind(folder + "/", 0) == 0;
               });
    }
};

LayerTable read_table(const std::string& path) {
    LayerTable table;
    std::istringstream in(testing::read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string layer = line.substr(0, colon);
        table.order.push_back(layer);
        std::istringstream words(line.substr(colon + 1));
        std::string used;
        while (words >> used)
            table.uses[layer].push_back(used);
    }
    return table;
}

std::string join(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out.empty() ? "nothing else" : out;
}

// The layers that stand in for the machine and may use its headers.
const std::set<std::string> kMachineLayers = {"platform", "tools"};
// The test doubles, which only the tests and the benchmarks include.
const std::string kTesting = "platform/testing";

// One sentence per bad include: "cards/card.cpp:3: #include "common/program.h"
// points up: cards may use only platform". Paths are relative to `root`.
std::vector<std::string> bad_includes(const std::string& root, const LayerTable& table) {
    namespace fs = std::filesystem;
    static const std::regex kInclude(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    std::vector<std::string> out;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() &&
            (e.path().extension() == ".h" || e.path().extension() == ".cpp" || e.path().extension() == ".c"))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, root).generic_string();
        const std::string layer = table.folder_of(relative);
        if (layer.empty()) {
            out.push_back(relative + ": lies in no layer (add its folder to cmake/layers.cmake)");
            continue;
        }
        const std::string top = relative.substr(0, relative.find('/'));
        std::ifstream in(file);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, kInclude))
                continue;
            const bool angled = m[1] == "<";
            const std::string include = m[2];
            const size_t slash = include.find('/');
            const std::string used = table.folder_of(include);
            const std::string shown = angled ? "<" + include + ">" : "\"" + include + "\"";
            const std::string where = relative + ":" + std::to_string(n) + ": #include " + shown + " ";
            if (angled && used.empty()) {
                // The C++ standard library's names have neither a folder nor a suffix.
                const bool standard = include.find_first_of("./") == std::string::npos;
                if (!standard && !kMachineLayers.count(top))
                    out.push_back(where +
                                  "is a header of the machine: only the platform and the tools use them");
                continue;
            }
            if (slash == std::string::npos)
                continue;  // beside the including file
            if (used == layer || table.may_use(layer, used))
                continue;
            if (used == kTesting) {
                out.push_back(where + "is a test double: only the tests and the benchmarks include " +
                              kTesting);
                continue;
            }
            const std::string rule = ": " + layer + " may use only " + join(table.uses.at(layer));
            // Up: to a layer built on this one; sideways: to one neither uses.
            if (used.empty())
                out.push_back(where + "points outside the layers" + rule);
            else if (table.may_use(used, layer))
                out.push_back(where + "points up" + rule);
            else
                out.push_back(where + "points sideways" + rule);
        }
    }
    return out;
}

const std::string kTable = std::string(NOTIONEX_BINARY_DIR) + "/generated/layers.txt";

TEST(IncludeDirection, EveryIncludeUnderSrcPointsDownOrStaysInItsLayer) {
    const LayerTable table = read_table(kTable);
    ASSERT_GE(table.order.size(), 3u) << kTable;
    for (const std::string& bad : bad_includes(std::string(NOTIONEX_SOURCE_DIR) + "/src", table))
        ADD_FAILURE() << "src/" << bad;
}

TEST(IncludeDirection, FailsOnAFixtureWithIncludesUpSidewaysAndOfTheMachine) {
    const LayerTable table = read_table(kTable);
    const auto bad = bad_includes(std::string(NOTIONEX_SOURCE_DIR) + "/tests/layers/fixture", table);
    const std::string platform = "platform/base platform/text platform/display platform/printer";
    EXPECT_EQ(bad,
              (std::vector<std::string>{
                  "cards/card.cpp:3: #include \"common/program.h\" points up: cards may use only " + platform,
                  "cards/card.cpp:5: #include \"platform/testing/memory_file_system.h\" is a test double: "
                  "only the tests and the benchmarks include platform/testing",
                  "cards/card.cpp:7: #include \"platform/sdl/sdl_presenter.h\" points sideways: cards may "
                  "use only " +
                      platform,
                  "cards/card.cpp:9: #include \"platform/timer.h\" points outside the layers: cards may use "
                  "only " +
                      platform,
                  "ideas/add.cpp:3: #include \"files/pick.h\" points sideways: ideas may use only common "
                  "cards " +
                      platform,
                  "ideas/add.cpp:5: #include <files/pick.h> points sideways: ideas may use only common "
                  "cards " +
                      platform,
                  "ideas/add.cpp:7: #include <unistd.h> is a header of the machine: only the platform and "
                  "the tools use them",
                  "platform/stray.h: lies in no layer (add its folder to cmake/layers.cmake)",
              }));
}

// The include folders each library hands on, as the build wrote them.
TEST(IncludeDirection, EachLayersLibraryHandsOnOnlyItsOwnHeadersAndThoseOfTheLayersItUses) {
    namespace fs = std::filesystem;
    const LayerTable table = read_table(kTable);
    const std::string exports_path = std::string(NOTIONEX_BINARY_DIR) + "/generated/layer_exports.txt";
    const fs::path source = fs::weakly_canonical(NOTIONEX_SOURCE_DIR);
    const fs::path src = source / "src";
    std::istringstream in(testing::read_file(exports_path));
    std::string line;
    int libraries = 0;
    while (std::getline(in, line)) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        ++libraries;
        const std::string library = line.substr(0, colon);
        // The fonts and the images are compiled into the platform layer.
        std::string layer = library.substr(std::string("notionex_").size());
        if (layer == "fonts" || layer == "images")
            layer = "platform";
        std::istringstream folders(line.substr(colon + 2));
        std::string folder;
        while (std::getline(folders, folder, ';')) {
            const fs::path dir = fs::weakly_canonical(folder);
            const std::string shown = library + " hands on " + folder;
            const auto [s_end, d_end] = std::mismatch(src.begin(), src.end(), dir.begin(), dir.end());
            if (dir == source || s_end == src.end()) {
                ADD_FAILURE() << shown << ", the source folders themselves: every header under them is seen";
                continue;
            }
            if (fs::path(folder).parent_path().filename() != "layer-include")
                continue;  // a library outside the project (/usr/include)
            std::vector<std::string> entries;
            for (const auto& e : fs::directory_iterator(folder))
                entries.push_back(e.path().filename().string());
            const std::string exported = fs::path(folder).filename().string();
            EXPECT_EQ(entries, std::vector<std::string>{exported}) << shown << ": it must hold one layer";
            EXPECT_EQ(fs::weakly_canonical(fs::path(folder) / exported), src / exported) << shown;
            EXPECT_TRUE(exported == layer || table.may_use_within(layer, exported))
                << shown << ": " << layer << " may use only " << join(table.uses.at(layer));
        }
    }
    EXPECT_GE(libraries, 3) << exports_path;
}

}  // namespace
}  // namespace notionex
