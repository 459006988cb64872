// libFuzzer target: the headless runner's key script parser, from the
// fuzzer's bytes. Any crash, hang, read outside a buffer, a refusal without
// a reason or a step without its line is a finding.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../../fuzz_require.h"
#include "platform/display/headless_presenter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using namespace notionex;
    using testing::fuzz_require;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parse_script(text, &steps, &error)) {
        fuzz_require(!error.empty(), "a refused script says why");
        return 0;
    }
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const auto& step : steps) {
        fuzz_require(step.line >= 1 && step.line <= lines, "every step names its line");
    }
    return 0;
}
