#include "common/active_file.h"

#include <gtest/gtest.h>

namespace notionex {
namespace {

TEST(ActiveFile, FillerBlanksAreNeverPartOfTheFileName) {
    struct Case {
        const char* active;
        const char* host;
    };
    const Case cases[] = {
        {"RECIPES .CRD", "/data/RECIPES.CRD"},
        {"A       .CRD", "/data/A.CRD"},
        {"RAILROAD.CRD", "/data/RAILROAD.CRD"},
        {" ABC    .CRD", "/data/ ABC.CRD"},  // a typed leading blank is the user's, not filler
        {"/home/u/ideas/PLOTS.CRD     ", "/home/u/ideas/PLOTS.CRD"},
        {"/home/u/my ideas/A LONG NAME.CRD", "/home/u/my ideas/A LONG NAME.CRD"},
        // A picked path keeps every character but the filler at its end.
        {"/home/u/dir.x/NAME .CRD    ", "/home/u/dir.x/NAME .CRD"},
        {"/home/u/Caf\x82.CRD", "/home/u/Caf\xC3\xA9.CRD"},
        {"", ""},
        {"        ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host_file_name(c.active, "/data"), c.host) << '"' << c.active << '"';
}

}  // namespace
}  // namespace notionex
