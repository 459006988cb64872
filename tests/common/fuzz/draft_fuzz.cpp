// libFuzzer target: the draft file as the program finds it at start. Any
// crash, read outside a buffer, a draft that does not come back the same
// through its own encoding, or a damaged draft not set aside is a finding.

#include <cstdint>
#include <vector>

#include "../../fuzz_require.h"
#include "cards/card_layout.h"
#include "common/draft.h"
#include "platform/testing/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using namespace notionex;
    using testing::fuzz_require;
    const std::vector<uint8_t> data(bytes, bytes + size);
    const size_t card_size = CardLayout::ideas().buffer_size();
    Draft draft;
    if (decode_draft(data, card_size, &draft) == DraftDecode::Ok) {
        Draft again;
        fuzz_require(
            decode_draft(encode_draft(draft), card_size, &again) == DraftDecode::Ok && again == draft,
            "a draft read comes back the same through its own encoding");
    }
    MemoryFileSystem fs;
    const std::string path = draft_path_in("/state", 1);
    fs.set_contents(path, data);
    Draft found;
    std::string why;
    switch (find_draft(fs, path, &found, &why)) {
        case DraftFound::Found:
            fuzz_require(found.card.size() == card_size, "a draft found holds a whole card");
            break;
        case DraftFound::SetAside:
            fuzz_require(fs.contents(set_aside_path_of(path)) == data && !fs.file_exists(path),
                         "a damaged draft is set aside as it was");
            break;
        case DraftFound::None:
            fuzz_require(false, "a draft file there is found or set aside");
            break;
    }
    return 0;
}
