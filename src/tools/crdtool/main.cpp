// crdtool: looks at, exports, imports, checks, repairs and searches card files
// from the command line, through the same card-file layer and search engine
// as the program. This file reads the command line; each family of commands
// has a file of its own beside it.

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cards/file_trash.h"
#include "platform/base/command_line.h"
#include "platform/base/file_system.h"
#include "platform/base/program_location.h"
#include "tools/crdtool/commands.h"

// The build sets the version; this is the fallback of a build that does not.
#ifndef NOTIONEX_VERSION
#define NOTIONEX_VERSION "unknown"
#endif

namespace {

// The format named on the command line, else the one that the name of the
// input file says.
notionex::crdtool::ImportFormat import_format_of(const std::string& from, const std::string& named) {
    using notionex::crdtool::ImportFormat;
    // A format named with --format wins over the file name. The option's check lets only json and
    // csv through, so anything other than csv here is json.
    if (!named.empty()) {
        return named == "csv" ? ImportFormat::Csv : ImportFormat::Json;
    }
    // A name shorter than four characters cannot end in .csv and gives an empty ending. Without
    // the size test, size() - 4 would wrap round and substr would throw. The name - for standard
    // input takes this way too, and so counts as JSON unless --format says csv.
    std::string ending = from.size() >= 4 ? from.substr(from.size() - 4) : "";
    // The case is folded so that IDEAS.CSV is taken as CSV as well. The lambda takes unsigned char
    // because tolower is undefined for negative values, which a plain char above 0x7F may be.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ending == ".csv" ? ImportFormat::Csv : ImportFormat::Json;
}

// A standard descriptor that the caller left closed would be taken by the
// first file opened, and what crdtool prints would go into that file (a card
// file, opened for writing by import or repair). Each closed one is held by
// /dev/null instead: standard output read-only, so that printing to it fails
// as it should and the run says so; standard error for writing, so that
// messages are dropped there and nowhere else.
void hold_standard_descriptors() {
    constexpr int kHolds[] = {O_RDONLY, O_RDONLY, O_WRONLY};
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor: this one, as those below it are open.
            const int held = ::open("/dev/null", kHolds[fd]);
            if (held != fd && held >= 0) {
                ::close(held);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace notionex::crdtool;
    hold_standard_descriptors();
    // A run lives a moment and handles buffers of the size of a file's index
    // (up to a few MB) one after another: kept on the heap and handed on,
    // each is not mapped, faulted in and unmapped afresh.
    (void)mallopt(M_MMAP_THRESHOLD, 16 << 20);
    (void)mallopt(M_TRIM_THRESHOLD, 128 << 20);
    CLI::App app{
        "Looks at, exports, imports, checks, repairs, searches and merges card files (.CRD), and brings "
        "deleted ideas back from the trash."};
    notionex::set_up_command_line(app, "crdtool", NOTIONEX_VERSION);
    app.require_subcommand(1);
    app.footer(
        "Exit status:\n"
        "  0  done (check: the file is whole; find: at least one card matches)\n"
        "  1  the file is damaged, left open, in use or refused, the input was refused, or what the command\n"
        "     printed could not be written to standard output (find: no card matches)\n"
        "  2  a wrong command line (find: no criterion or a wrong one, a file it cannot read, or output it\n"
        "     cannot write)\n"
        "\n"
        "A file that another program (NOTIONEX) has open is in use: it is neither read nor changed.\n"
        "Texts are UTF-8 outside and the DOS character set inside the file.\n"
        "CSV: a cell that begins with =, +, -, @, a tab or a CR (which a spreadsheet would run as a formula) is\n"
        "written quoted behind an apostrophe, '=..., so that spreadsheets show it as text; so is one that begins\n"
        "with an apostrophe followed by one of those or another apostrophe. Import takes that apostrophe off.");
    std::string path, format = "json", from, layout = "ideas", import_format;

    auto* info = app.add_subcommand("info", "header, layout, counts, dead space, open state");
    auto* list = app.add_subcommand("list", "one line a card: number, date, category, title");
    auto* exp = app.add_subcommand("export", "all cards as JSON, CSV or Markdown on standard output");
    auto* imp = app.add_subcommand(
        "import", "append cards from JSON or CSV as export writes them (creates the file when missing)");
    auto* check = app.add_subcommand("check", "exit 0 when the file is whole, 1 with the reason when not");
    auto* repair = app.add_subcommand("repair", "recover a file left open or with a damaged index");
    auto* find = app.add_subcommand(
        "find",
        "numbers of the idea cards that match any one criterion (parts of texts, any case), one a line");
    // The trash of deleted ideas: TRASH.CRD in the data directory (none when
    // there is no home directory for it).
    std::string no_data_directory;
    const std::string data_directory = notionex::default_data_directory(&no_data_directory);
    const std::string default_trash =
        data_directory.empty() ? std::string() : notionex::path_join(data_directory, "TRASH.CRD");
    std::string trash_path = default_trash, restore_to;
    uint32_t restore_number = 0;
    auto* restore = app.add_subcommand(
        "restore", "move a deleted idea from the trash back to the end of its own file (or --to FILE)");
    restore->add_option("TRASH", trash_path, "the trash (TRASH.CRD in the data directory)")->required();
    restore->add_option("N", restore_number, "the card's number in the trash (see list)")->required();
    restore->add_option("--to", restore_to, "the idea file to put it in (made when missing)");
    auto* empty = app.add_subcommand("empty-trash", "delete every idea in the trash for good");
    empty->add_option("TRASH", trash_path,
                      "the trash (default: " +
                          (default_trash.empty() ? std::string("TRASH.CRD in the data directory")
                                                 : notionex::shown_text(default_trash)) +
                          ")");
    // The trash folder of deleted idea files: TRASH in the data directory.
    std::string trash_folder =
                    data_directory.empty() ? std::string() : notionex::file_trash_folder(data_directory),
                restore_name;
    bool list_trashed = false;
    auto* restore_file = app.add_subcommand(
        "restore-file",
        "move a deleted idea file from the trash folder back where it came from (or --to FILE)");
    restore_file->add_option(
        "NAME", restore_name,
        "its name in the trash folder, or the name or path it was deleted from (the newest)");
    restore_file->add_option("--to", restore_to, "the file to put it back as (never replaced)");
    restore_file->add_option("--trash", trash_folder,
                             "the trash folder (default: " +
                                 (trash_folder.empty() ? std::string("TRASH in the data directory")
                                                       : notionex::shown_text(trash_folder)) +
                                 ")");
    restore_file->add_flag(
        "--list", list_trashed,
        "list the files of the trash folder, the newest first: name, when deleted, from where");
    // Merging the copies a sync engine left beside a file.
    std::vector<std::string> merge_copies;
    std::string merge_dir = data_directory;
    auto* merge = app.add_subcommand(
        "merge",
        "merge copies of an idea file (by default the conflict copies a sync engine left beside it) into it");
    merge->add_option("FILE", path, "the idea file to merge into")->required();
    merge->add_option("COPY", merge_copies,
                      "a copy to merge (default: every conflict copy beside FILE that Syncthing, Nextcloud, "
                      "ownCloud or Dropbox made); each one merged is moved to the trash folder");
    merge->add_option("--dir", merge_dir,
                      "the data directory, whose trash (TRASH.CRD, TRASH.NXT) records the ideas deleted and "
                      "whose trash folder (TRASH) takes the copies merged (default: " +
                          (data_directory.empty() ? std::string("the data directory")
                                                  : notionex::shown_text(data_directory)) +
                          ")");
    for (auto* sub : {info, list, exp, imp, check, repair, find}) {
        sub->add_option("FILE", path, "card file")->required();
    }
    for (auto* sub : {info, list, exp, imp, check, repair, find, restore, empty, restore_file, merge}) {
        sub->group("Commands");
    }
    // Criteria of find, under the JSON names of export.
    struct Criterion {
        const char* key;
        const char* help;
    };
    const Criterion text_criteria[] = {
        {"weekday", "part of the day of the week"},
        {"month", "part of the month's name"},
        {"title", "part of the title"},
        {"category", "part of the category"},
        {"description", "part of a paragraph of the description (the first line of TEXT is used)"},
    };
    const Criterion number_criteria[] = {
        {"day", "the day of the month, 0 to 999 as the search screen takes it (0 asks for nothing)"},
        {"year", "the year, 0 to 65535 as the search screen takes it (0 asks for nothing)"}};
    std::map<std::string, std::string> find_texts;
    std::map<std::string, int> find_numbers;
    std::vector<std::pair<std::string, CLI::Option*>> find_options;
    for (const auto& c : text_criteria) {
        find_options.emplace_back(c.key,
                                  find->add_option(std::string("--") + c.key, find_texts[c.key], c.help));
    }
    for (const auto& c : number_criteria) {
        find_options.emplace_back(c.key,
                                  find->add_option(std::string("--") + c.key, find_numbers[c.key], c.help));
    }
    exp->add_option(
           "--format", format,
           "json (default), csv or md; in CSV a cell that begins like a formula (=, +, -, @, tab, CR) "
           "is written as text behind an apostrophe")
        ->check(CLI::IsMember({"json", "csv", "md"}));
    bool export_lines = false;
    exp->add_flag("--lines", export_lines,
                  "a description as the lines it is stored in (each line the wrap made too), not as the "
                  "paragraphs typed");
    imp->add_option("--from", from,
                    "cards as export writes them (at most 65,535 cards), - for standard input; the cards "
                    "are added together or, if one is refused or a write fails, not at all")
        ->required();
    imp->add_option(
           "--format", import_format,
           "json or csv (default: csv when FROM ends in .csv, else json); CSV has a header row of the "
           "field names, then one row a card")
        ->check(CLI::IsMember({"json", "csv"}));
    imp->add_option("--layout", layout, "layout of a new file: ideas (default), quote or resource")
        ->check(CLI::IsMember({"ideas", "quote", "resource"}));
    if (const auto end = notionex::read_command_line(app, argc, argv)) {
        // Help and version requests end with 0, real mistakes with 2. The
        // help goes out through the standard output like any other text.
        standard_output() << end->out;
        std::cerr << end->err;
        return finish_run(end->status == 0 ? kExitOk : kExitUsage, kExitFailed);
    }
    const auto run = [&] {
        if (*info)
            return cmd_info(path);
        if (*list)
            return cmd_list(path);
        if (*exp)
            return cmd_export(path, format, export_lines);
        if (*imp)
            return cmd_import(path, from, layout, import_format_of(from, import_format));
        if (*check)
            return cmd_check(path);
        if (*restore)
            return cmd_restore(trash_path, restore_number, restore_to);
        if (*empty) {
            if (trash_path.empty())
                return fail(no_data_directory + "; or name the trash: crdtool empty-trash TRASH");
            return cmd_empty_trash(trash_path);
        }
        if (*restore_file) {
            if (trash_folder.empty())
                return fail(no_data_directory +
                            "; or name the trash folder: crdtool restore-file --trash FOLDER");
            if (list_trashed)
                return cmd_list_trashed_files(trash_folder);
            if (restore_name.empty()) {
                say("restore-file: name the file to bring back (crdtool restore-file --list shows them)");
                return kExitUsage;
            }
            return cmd_restore_file(trash_folder, restore_name, restore_to);
        }
        if (*merge) {
            if (merge_dir.empty())
                return fail(no_data_directory + "; or name the data directory: crdtool merge --dir DIR");
            return cmd_merge(path, merge_copies, merge_dir);
        }
        if (*find) {
            nlohmann::ordered_json criteria = nlohmann::ordered_json::object();
            for (const auto& [key, option] : find_options) {
                if (option->count() > 0) {
                    if (find_texts.count(key)) {
                        criteria[key] = find_texts[key];
                    } else {
                        criteria[key] = find_numbers[key];
                    }
                }
            }
            return cmd_find(path, criteria);
        }
        return cmd_repair(path);
    };
    // Output that could not be written fails the run: with 2 for find, whose
    // 1 says that no card matches.
    return finish_run(run(), *find ? kExitUsage : kExitFailed);
}
