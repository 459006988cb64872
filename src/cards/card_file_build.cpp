/*
 * Writes a complete new card file through replace_atomically, which is given a name generator for
 * the temporary file and a callback that produces the contents. The callback works front to back:
 * header, layout block, records, index entries, trailer. Fixed-size records make each offset
 * computable before anything is written, so the header can go first. One status runs through the
 * steps, and the first failure skips the rest and is returned. records_from supplies a reader that
 * fetches records by their index position from a card file that exists already.
 */
#include <algorithm>
#include <array>
#include <cerrno>

#include "cards/card_file_image.h"
#include "cards/card_file_io.h"
#include "platform/base/little_endian.h"

namespace notionex {

namespace {

// Temporary names tried before giving up.
constexpr unsigned kTemporaryNameTries = 32;

}  // namespace

// The returned function holds references to `file` and `index`, so both must outlive it, and
// `index` must still cover the positions asked for. `out` needs room for n * record_size bytes.
std::function<FsStatus(uint32_t, uint32_t, std::span<uint8_t>)> records_from(
    File& file, const std::vector<IndexEntry>& index, uint32_t record_size, DeviceErrorHandler* errors) {
    return [&file, &index, record_size, errors](uint32_t first, uint32_t n, std::span<uint8_t> out) {
        uint32_t i = 0;
        while (i < n) {
            // Neighbouring records are read together.
            uint32_t run = 1;
            // With records of 100 bytes at offsets 1026, 1126, 1226 and 5000, the first three
            // become one read of 300 bytes and the last a read of its own. The sum is made in 64
            // bits, since near 4 GB a 32-bit one could wrap round and match a wrong offset.
            while (i + run < n &&
                   uint64_t{index[first + i + run].record_offset} ==
                       uint64_t{index[first + i].record_offset} + uint64_t{run} * record_size) {
                ++run;
            }
            FsStatus st = read_exact(file, index[first + i].record_offset,
                                     out.subspan(size_t{i} * record_size, size_t{run} * record_size), errors);
            if (!st.is_ok()) {
                return st;
            }
            i += run;
        }
        return FsStatus::ok();
    };
}

BuildResult build_card_file(FileSystem& fs, DeviceErrorHandler* errors, const std::string& target,
                            const CardFileContent& content, ReplaceExisting replace, KeepOpen keep_open,
                            std::optional<FileIdentity> replacing, AtLink at_link) {
    AtomicReplace request;
    request.replaces = replacing;
    request.at_link = at_link;
    request.target = target;
    request.temporary = temporary_card_file_name;
    request.tries = kTemporaryNameTries;
    request.replace = replace;
    request.keep_open = keep_open;
    request.errors = errors;
    // A card file holds what is personal: a new one is its owner's alone (one
    // that is written anew keeps the permissions it had).
    request.new_file = private_file_attributes();
    return replace_atomically(fs, request, [&](const WriteAt& write) {
        const uint64_t start = kCardLayoutBlockOffset + content.layout_block.size();
        const uint64_t records_end = start + uint64_t{content.record_size} * content.count;
        // Tested before the first write. The index area's size is taken off the limit: 1000 cards
        // reserve 12 * 1000 + 8 + 64 = 12072 bytes. The casts of offsets to 32 bits further down
        // rely on this test.
        if (records_end > kMaxCardFileSize - index_area_size(content.count, 0, 0)) {
            return FsStatus(FsCode::NoSpace, EFBIG, "the card file would pass 4 GB");
        }
        CardFileHeader header;
        header.index_offset = static_cast<uint32_t>(records_end);
        header.card_count = content.count;
        std::array<uint8_t, kCardHeaderSize> header_bytes{};
        header.encode(header_bytes);
        FsStatus st = write(0, header_bytes);
        if (st.is_ok()) {
            st = write(kCardLayoutBlockOffset, content.layout_block);
        }
        std::vector<uint8_t> chunk;
        for (uint32_t first = 0; st.is_ok() && first < content.count; first += kRecordsPerChunk) {
            uint32_t n = std::min(kRecordsPerChunk, content.count - first);
            chunk.resize(size_t{n} * content.record_size);
            st = content.read_records(first, n, chunk);
            if (st.is_ok()) {
                st = write(start + uint64_t{first} * content.record_size, chunk);
            }
        }
        // The index, in chunks, then the markers and the empty password block.
        for (uint32_t first = 0; st.is_ok() && first < content.count; first += kRecordsPerChunk * 16) {
            uint32_t n = std::min(kRecordsPerChunk * 16, content.count - first);
            chunk.assign(size_t{n} * kIndexEntrySize, 0);
            for (uint32_t i = 0; i < n; ++i) {
                // Offsets are computed afresh, because the records now lie without gaps in index
                // order. With a layout block of 100 bytes and records of 50, start is 126 and card
                // 3 lies at 276.
                IndexEntry e{static_cast<uint32_t>(start + uint64_t{first + i} * content.record_size),
                             content.stamp(first + i)};
                e.encode(std::span(chunk).subspan(size_t{i} * kIndexEntrySize).first<kIndexEntrySize>());
            }
            st = write(records_end + uint64_t{first} * kIndexEntrySize, chunk);
        }
        if (st.is_ok()) {
            // Both markers stand side by side because no stored blocks are written. With no cards
            // the loops do nothing and this trailer lands directly at records_end.
            std::array<uint8_t, kIndexTrailerSize> trailer{};
            store_u32(trailer, 0, kIndexMarker);
            store_u32(trailer, 4, kIndexMarker);
            st = write(records_end + uint64_t{content.count} * kIndexEntrySize, trailer);
        }
        return st;
    });
}

}  // namespace notionex
