// libFuzzer target: crdtool's import, JSON and CSV, from the fuzzer's bytes.
// The first byte chooses the format and the layout, the rest is the text.
// Any crash, hang, read outside a buffer, or a card taken that the card file
// would call inconsistent is a finding.

#include <cstdint>
#include <string_view>

#include "../../fuzz_require.h"
#include "cards/card_file_image.h"
#include "cards/card_layout.h"
#include "tools/crdtool/import_cards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using namespace notionex;
    using testing::fuzz_require;
    using namespace notionex::crdtool;
    if (size == 0) {
        return 0;
    }
    const ImportFormat format = (bytes[0] & 1) != 0 ? ImportFormat::Csv : ImportFormat::Json;
    const int which = (bytes[0] >> 1) % 3;
    CardLayout layout = which == 0   ? CardLayout::ideas()
                        : which == 1 ? CardLayout::quote()
                                     : CardLayout::resource();
    const std::string_view text(reinterpret_cast<const char*>(bytes + 1), size - 1);
    const ParsedCards cards = parse_cards(text, format, layout);
    const ImportedCards& in = cards.summary;
    const size_t r = layout.buffer_size();
    fuzz_require(cards.records.size() % r == 0, "whole records");
    fuzz_require(cards.records.size() / r <= in.count, "no more cards taken than read");
    fuzz_require(in.faults.size() <= kMaxFaultsShown, "faults shown within the limit");
    // Cards are given on only while none is refused and the text is not.
    const bool refused = !in.refusal.empty() || !in.faults.empty() || in.count > kMaxImportCards;
    fuzz_require(refused || cards.records.size() / r == in.count, "every card of an accepted text taken");
    for (size_t at = 0; at < cards.records.size(); at += r) {
        fuzz_require(card_fault(layout, std::span(cards.records).subspan(at, r)).empty(),
                     "every card taken is whole");
    }
    return 0;
}
