#pragma once

// What a fuzz target checks beyond the sanitizers: a broken expectation ends
// the run as a finding, with the expectation named.

#include <cstdio>
#include <cstdlib>

namespace notionex::testing {

inline void fuzz_require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace notionex::testing
