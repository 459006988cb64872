/*
 * Rewrites a damaged or left-open card file as a complete new one that takes its place. One
 * function starts from a path: it opens and locks the file, has its image read and checked, and
 * passes both on to the other, which also serves callers that already hold the file open. That one
 * settles which cards go in, which stamps they carry and how their bytes are read, then hands all
 * this to build_card_file. The old work index goes last, so a failed build leaves it for another
 * attempt.
 */
#include <array>
#include <set>

#include "cards/card_file_image.h"
#include "cards/count_text.h"

namespace notionex {

OpenStatus recover_card_file(FileSystem& fs, Clock& clock, DeviceErrorHandler* errors,
                             const std::string& path, const CardLayout* expected, DamagedIndex damaged,
                             RecoveryReport* report) {
    *report = RecoveryReport{};
    std::unique_ptr<File> file;
    // Read access is enough, since the old file is only read and then replaced by name. The lock
    // lasts as long as `file`, so it covers the whole rebuild.
    FsStatus st = run_with_retry(errors, [&] {
        return fs.open_locked(path, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Exclusive, &file);
    });
    if (!st.is_ok()) {
        report->problem = problem_of(st, FileRequest::OpenFile);
        report->detail =
            report->problem == FileProblem::Other ? st.message() : std::string(to_string(report->problem));
        // Other failures, a device error among them, also come back as NotFound; the actual cause
        // is in report->problem and report->detail.
        return st.code() == FsCode::InUse                       ? OpenStatus::InUse
               : report->problem == FileProblem::NotRegularFile ? OpenStatus::NotCardFile
                                                                : OpenStatus::NotFound;
    }
    CardFileImage image = read_card_file_image(fs, *file, path, expected, damaged, errors);
    if (image.status != OpenStatus::Success) {
        report->was_left_open = image.left_open;
        report->detail = image.reason;
        return image.status;
    }
    return recover_open_card_file(fs, clock, errors, path, *file, image, damaged, report, nullptr);
}

OpenStatus recover_open_card_file(FileSystem& fs, Clock& clock, DeviceErrorHandler* errors,
                                  const std::string& path, File& file, const CardFileImage& image,
                                  DamagedIndex damaged, RecoveryReport* report,
                                  std::unique_ptr<File>* rebuilt, AtLink at_link) {
    *report = RecoveryReport{};
    report->was_left_open = image.left_open;
    report->source = image.index_source;
    report->cards = static_cast<uint32_t>(image.index.size());
    report->work_index_path = image.work_index_path;
    report->holder = image.work_index_holder;

    // A repair also makes every card whole that check would call inconsistent,
    // and leaves out the cards that cannot be read.
    std::vector<IndexEntry> kept;
    if (damaged == DamagedIndex::RebuildFromRecords) {
        const CardsToMend to_mend = cards_to_mend(file, image, errors);
        report->mended = static_cast<uint32_t>(to_mend.mended.size());
        report->dropped = to_mend.unreadable;
        if (!report->dropped.empty()) {
            kept.reserve(image.index.size() - report->dropped.size());
            // One pass over two lists, which needs `dropped` in ascending order. Its numbers are
            // 1-based: with {2, 4} of five cards, i = 1 and i = 3 match, and entries 0, 2 and 4
            // are kept.
            for (size_t i = 0, d = 0; i < image.index.size(); ++i) {
                if (d < report->dropped.size() && report->dropped[d] == i + 1) {
                    ++d;
                } else {
                    kept.push_back(image.index[i]);
                }
            }
            report->cards = static_cast<uint32_t>(kept.size());
        }
    }
    // From here on positions count in this list, not in the old file. It is a reference to a list
    // that lives until the build is over.
    const std::vector<IndexEntry>& index = report->dropped.empty() ? image.index : kept;
    const auto read_records = records_from(file, index, image.record_size(), errors);
    // A left-open file is rewritten even when its cards are sound, because its header still names
    // a work index. On this early return `rebuilt` is not touched.
    if (!image.left_open && image.index_source == IndexSource::DataFile && image.warnings.empty() &&
        report->mended == 0 && report->dropped.empty()) {
        report->detail = "the file is whole";
        return OpenStatus::Success;
    }

    // Cards rebuilt from their records get new stamps, all different.
    std::vector<CardStamp> stamps;
    stamps.reserve(index.size());
    std::set<std::array<uint8_t, 8>> seen;
    DateTime now = clock.now();
    for (size_t i = 0; i < index.size(); ++i) {
        if (image.index_source != IndexSource::Records) {
            stamps.push_back(index[i].stamp);
            continue;
        }
        // The offset goes in as two 16-bit words, low one first: 0x00012345 gives 0x2345 and
        // 0x0001.
        uint16_t words[2] = {static_cast<uint16_t>(index[i].record_offset),
                             static_cast<uint16_t>(index[i].record_offset >> 16)};
        CardStamp stamp = make_card_stamp(words, static_cast<uint32_t>(i), now);
        // The insert both tests and records the stamp. One already seen gets word 1 raised by one,
        // 0xFFFF wrapping to 0, until it differs from those of all earlier cards.
        while (!seen.insert(stamp.bytes).second) {
            stamp.set_word(1, static_cast<uint16_t>(stamp.word(1) + 1));
        }
        stamps.push_back(stamp);
    }

    CardFileContent content;
    content.layout_block = image.layout.block();
    content.record_size = image.record_size();
    content.count = static_cast<uint32_t>(index.size());
    // Mending happens in the buffer on its way to the new file, so the old records stay as they
    // were. Each record of the chunk is passed through, as mend_card leaves a whole one alone;
    // with 100-byte records, i = 2 covers bytes 200 to 299. The callbacks capture locals by
    // reference, so `content` must not outlive this call.
    content.read_records = [&](uint32_t first, uint32_t n, std::span<uint8_t> out) {
        FsStatus st = read_records(first, n, out);
        for (uint32_t i = 0; st.is_ok() && report->mended != 0 && i < n; ++i) {
            (void)mend_card(image.layout, out.subspan(size_t{i} * image.record_size(), image.record_size()));
        }
        return st;
    };
    content.stamp = [&](uint32_t i) { return stamps[i]; };
    // The file recovered is the one held open, not whatever the name stands
    // for by the time the new one is put in place.
    FileIdentity held;
    std::optional<FileIdentity> replacing;
    if (file.identity(&held).is_ok()) {
        replacing = held;
    }
    BuildResult built =
        build_card_file(fs, errors, path, content, ReplaceExisting::Yes,
                        rebuilt != nullptr ? KeepOpen::Yes : KeepOpen::No, replacing, at_link);
    // The card counts set above then describe what was to be written; `rewritten` stays false.
    if (!built.ok()) {
        report->problem = problem_of(built.status, FileRequest::MakeFile);
        report->detail = "writing the repaired file failed: " +
                         (report->problem == FileProblem::Other ? built.status.message()
                                                                : std::string(to_string(report->problem)));
        return OpenStatus::WriteFailed;
    }
    report->rewritten = true;
    if (rebuilt != nullptr) {
        *rebuilt = std::move(built.file);
    }
    // The old work index is ours only when it was used; a damaged or foreign
    // one is left where it is, and so is one that another program holds.
    if (image.index_source == IndexSource::WorkIndex) {
        (void)fs.remove_unheld(image.work_index_path);
        (void)fs.remove_unheld(image.work_index_path + std::string(kWorkIndexUpdateSuffix));
        (void)fs.remove_unheld(image.work_index_path + std::string(kWorkJournalSuffix));
    }
    switch (image.index_source) {
        case IndexSource::WorkIndex:
            report->detail =
                "restored the index of " + counted(report->cards, "card") + " from the work index file";
            break;
        // Needs at least one warning in the image, as the last is quoted for the reason.
        case IndexSource::Records:
            report->detail = "rebuilt the index from the records (" + image.warnings.back() +
                             "): " + counted(report->cards, "card") +
                             " found; deleted cards may have come back";
            break;
        case IndexSource::DataFile:
            report->detail = image.warnings.empty() ? "rewrote the file"
                                                    : "rewrote the file (" + image.warnings.front() + ")";
            break;
    }
    if (report->mended != 0) {
        report->detail += "; made " + counted(report->mended, "card") + " whole whose fields had no end";
    }
    // These are the numbers from before the rewrite: once card 2 is left out, the old card 3 is
    // card 2.
    if (!report->dropped.empty()) {
        report->detail += "; left out " + cards_named(report->dropped) + ", which could not be read";
    }
    return OpenStatus::Success;
}

}  // namespace notionex
