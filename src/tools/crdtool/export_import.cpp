// Export (every card as JSON, CSV or Markdown) and import (cards from JSON or
// CSV as export writes them, checked before any is written).

#include <unistd.h>

#include <iostream>
#include <memory>

#include "platform/base/file_system.h"
#include "tools/crdtool/commands.h"
#include "tools/crdtool/export_writer.h"
#include "tools/crdtool/import_cards.h"
#include "tools/crdtool/import_input.h"
#include "tools/crdtool/write.h"

namespace notionex::crdtool {

int cmd_export(const std::string& path, const std::string& format, bool lines) {
    std::string error;
    auto cards = open_cards(path, &error);
    if (!cards) {
        return fail(error);
    }
    const ExportFormat form = format == "csv"  ? ExportFormat::Csv
                              : format == "md" ? ExportFormat::Markdown
                                               : ExportFormat::Json;
    // Whatever standard output holds goes before the cards (finish_run says
    // when they could not be written).
    if (!standard_output().write()) {
        return kExitFailed;
    }
    const ExportResult done = export_cards(*cards, form, path_basename(path), STDOUT_FILENO, 0,
                                           lines ? ExportBreaks::Lines : ExportBreaks::Paragraphs);
    if (!done.written) {
        standard_output().lost(done.write_error);
        return kExitFailed;
    }
    return done.read_all ? kExitOk : fail(unreadable_card(path, done.error));
}

int cmd_import(const std::string& path, const std::string& from, const std::string& layout_name,
               ImportFormat format) {
    std::string error;
    const std::unique_ptr<ImportInput> input = ImportInput::open(from, &error);
    if (!input) {
        return fail(error);
    }

    CardLayout layout;
    const bool exists = FileSystem::real().file_exists(path);
    if (exists) {
        // The layout, to read the cards by; the card file's open checks the
        // rest before anything is written.
        auto opened = read_image(path, DamagedIndex::Refuse, &error, ImageScope::HeadOnly);
        if (!opened) {
            return fail(error + "; nothing imported");
        }
        if (opened->image.status != OpenStatus::Success) {
            return fail(path + ": " + shown_text(opened->image.reason) + " (" +
                        std::string(to_string(opened->image.status)) + "); nothing imported");
        }
        layout = opened->image.layout;
    } else if (layout_name == "ideas") {
        layout = CardLayout::ideas();
    } else if (layout_name == "quote") {
        layout = CardLayout::quote();
    } else {
        layout = CardLayout::resource();
    }

    // The cards go into the file as they are read, and only once every one
    // has been taken are they committed; until then the target can take them
    // all back.
    ImportTarget target(path, layout, exists);
    const ImportedCards cards = read_cards(
        *input, format, layout, [&](std::span<const uint8_t> records) { return target.add(records); });
    const auto refused = [&](const std::string& message) {
        target.abandon();
        return fail(message);
    };
    if (input->failed()) {
        return refused(from + ": cannot be read");
    }
    if (cards.stopped) {
        return refused(target.error());
    }
    if (!cards.refusal.empty()) {
        return refused(from + ": " + cards.refusal + "; nothing imported");
    }
    if (cards.count > kMaxImportCards) {
        return refused(from + ": " + std::to_string(cards.count) + " cards, at most " +
                       std::to_string(kMaxImportCards) + " are imported at once; nothing imported");
    }
    for (const auto& fault : cards.faults) {
        std::cerr << "crdtool: " << shown_text(fault) << "\n";
    }
    if (cards.faults_not_shown != 0) {
        std::cerr << "crdtool: and " << cards.faults_not_shown << " more faults\n";
    }
    if (!cards.faults.empty()) {
        return refused("nothing imported");
    }
    if (cards.count == 0) {
        return refused(from + ": holds no card; nothing imported");
    }
    return target.commit(cards.count);
}

}  // namespace notionex::crdtool
