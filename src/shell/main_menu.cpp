#include "shell/main_menu.h"

#include "common/active_file.h"
#include "common/settings.h"
#include "extras/quote_of_the_day.h"
#include "extras/resource_browser.h"
#include "files/file_manager.h"
#include "finding/find_flows.h"
#include "help/help_map.h"
#include "ideas/add_idea.h"
#include "ideas/edit_idea.h"
#include "ideas/view_idea.h"
#include "ideas/working_with_files_help.h"
#include "platform/display/file_dialog.h"
#include "platform/display/screen_loop.h"
#include "printing/printing_flows.h"
#include "shell/main_screen.h"
#include "shell/merge_offer.h"

namespace notionex {
namespace {

// What the main menu keeps from one cycle to the next, for the flows it calls.
struct MenuState {
    ExtrasState extras;
    FindLists finds;
};

void quote_with_renaming(Program& program, MenuState& menu) {
    run_with_renamed(program, "OVL0004.OVL", "QUOTER.CRD", [&](Program& p, const std::string& file) {
        run_quote_of_the_day(p, menu.extras, file);
    });
}

void resources_with_renaming(Program& program, MenuState& menu) {
    run_with_renamed(program, "OVL0005.OVL", "RESOURCE.CRD", [&](Program& p, const std::string& file) {
        run_resource_browser(p, menu.extras, file);
    });
}

// The help ends on "RETURN TO MAIN"; the main screen then puts the focus
// where it belongs.
void help(Program& program, MenuState&) {
    run_help(program);
}

void files_help(Program& program, MenuState&) {
    run_working_with_files_help(program);
}

void printing_help(Program& program, MenuState&) {
    run_printing_help(program);
}

void viewing_help(Program& program, MenuState&) {
    run_viewing_files_help(program);
}

void edit_an_idea(Program& program, MenuState& menu) {
    (void)run_search_method_chooser(program, menu.finds, FindPurpose::Edit);
}

void print_all(Program& program, MenuState& menu) {
    run_print_all(program);
    close_active_file(program);
    quote_with_renaming(program, menu);
}

void print_selected(Program& program, MenuState& menu) {
    const ChosenIdea chosen = run_search_method_chooser(program, menu.finds, FindPurpose::PrintSelected);
    if (chosen.print_chosen == OnOff::On && chosen.chosen())
        run_print_selected(program);
    close_active_file(program);
    quote_with_renaming(program, menu);
}

void print_titles(Program& program, MenuState& menu) {
    run_print_titles(program);
    close_active_file(program);
    quote_with_renaming(program, menu);
}

void view_list(Program& program, MenuState& menu) {
    run_view_only_reminder(program);
    run_list_of_all_ideas(program, menu.finds);
    close_active_file(program);
}

void find_text(Program& program, MenuState& menu) {
    run_view_only_reminder(program);
    run_text_search(program, menu.finds);
    close_active_file(program);
}

// Whether the quote of the day greets this Add: always, unless the user chose
// to meet it once a day (quote-once-a-day), when only the first Add of a day
// shows it. The day it was shown is kept with the settings, so that another
// window, or the next start, knows it too.
bool quote_greets_this_add(Program& program) {
    const std::string today = day_text(program.clock.now());
    bool greets = true;
    change_settings(program, [&](Settings& s) {
        greets = !s.quote_once_a_day || s.quote_shown != today;
        if (s.quote_once_a_day)
            s.quote_shown = today;
    });
    return greets;
}

void add_idea(Program& program, MenuState& menu) {
    if (quote_greets_this_add(program))
        quote_with_renaming(program, menu);
    run_add_idea(program);
}

// The idea file made active in the file manager (selected, created or
// renamed) is the one the next start begins with; a file deleted there is
// forgotten. The path is kept whole, so that a data directory given as a
// relative path still names it from another folder.
void remember_active_file(Program& program, const std::string& before) {
    const std::string now = active_file_path(program);
    if (now == before)
        return;
    const std::string last = now.empty() ? std::string() : normalised_path(now);
    change_settings(program, [&](Settings& s) { s.last_file = last; });
}

// However the file manager ended, the main screen then puts the focus where
// it belongs.
void file_manager(Program& program, MenuState&) {
    const std::string before = active_file_path(program);
    const FileManagerEnd end = run_file_manager(program);
    remember_active_file(program, before);
    if (end == FileManagerEnd::FileSelected)
        offer_conflict_merge(program);
}

enum class NeedsFile : bool { No, Yes };

struct Row {
    std::string_view object;
    NeedsFile needs_file;
    void (*action)(Program&, MenuState&);
};

// The dispatch table, tested in this order; the first match runs.
constexpr Row kDispatch[] = {
    {map::kHelp, NeedsFile::No, help},
    {map::kFiles, NeedsFile::No, files_help},
    {map::kAddIdea, NeedsFile::Yes, add_idea},
    {map::kEditIdea, NeedsFile::Yes, edit_an_idea},
    {map::kPrint, NeedsFile::No, printing_help},
    {map::kPrintAll, NeedsFile::Yes, print_all},
    {map::kPrintSelected, NeedsFile::Yes, print_selected},
    {map::kPrintTitles, NeedsFile::Yes, print_titles},
    {map::kSearch, NeedsFile::No, viewing_help},
    {map::kSearchList, NeedsFile::Yes, view_list},
    {map::kSearchByTitle, NeedsFile::Yes, find_text},
    {map::kInspirations, NeedsFile::No, quote_with_renaming},
    {map::kResources, NeedsFile::No, resources_with_renaming},
    {map::kFileManager, NeedsFile::No, file_manager},
};

// Ctrl+F (the DOS control code 6) and "/" on the main menu open the quick
// find.
bool is_quick_find_key(const Choice& choice) {
    if (!choice.is_key())
        return false;
    const KeyPress& k = choice.key_press();
    return (k.key == Key::Character && k.ch == '/') || is_control_key(k, 'F');
}

void quick_find(Program& program, MenuState& menu) {
    const ChosenIdea chosen = run_quick_find(program, menu.finds);
    if (chosen.print_chosen == OnOff::On && chosen.chosen()) {
        run_print_selected(program);
        close_active_file(program);
        quote_with_renaming(program, menu);
    }
    close_active_file(program);
}

void dispatch(Program& program, MenuState& menu, const Choice& chosen) {
    if (is_quick_find_key(chosen)) {
        if (program.active_file.empty())
            show_no_file_warning(program);
        else
            quick_find(program, menu);
        return;
    }
    for (const Row& row : kDispatch) {
        if (!chosen.is(map::kList, row.object))
            continue;
        if (row.needs_file == NeedsFile::Yes && program.active_file.empty())
            show_no_file_warning(program);
        else
            row.action(program, menu);
        return;
    }
}

}  // namespace

void connect_found_idea_screens(Program& program) {
    program.found_idea_screens = {run_view_match, run_view_listed, run_edit_chosen_idea};
}

void run_with_renamed(Program& program, const char* stored, const char* working, const ReadingFlow& flow) {
    FileSystem& fs = program.fs;
    const std::string stored_path = program.path(stored), working_path = program.path(working);
    // What stands under the working name, links not followed (unknown: left
    // alone, as a FIFO would be).
    NameKind found = NameKind::Other;
    if (!fs.name_kind(working_path, &found).is_ok())
        found = NameKind::Other;
    if (found == NameKind::Link && fs.remove(working_path).is_ok())
        found = NameKind::Missing;
    // Only a file is renamed: a folder, FIFO or device under the stored name
    // stays there too.
    NameKind stored_kind = NameKind::Other;
    const bool stored_is_file =
        fs.name_kind(stored_path, &stored_kind).is_ok() && stored_kind == NameKind::RegularFile;
    bool renamed = false;
    std::string file = working_path;
    if (found == NameKind::Missing) {
        renamed = stored_is_file && fs.rename(stored_path, working_path).is_ok();
        if (!renamed)
            file = stored_path;
    }
    // Only a file goes back: the one renamed, or one left under the working
    // name while the stored name is free. It goes back however the flow ends,
    // also when the window is closed in it (the close ends the program).
    const auto put_back = [&] {
        NameKind now = NameKind::Missing;
        if (!fs.name_kind(working_path, &now).is_ok() || now != NameKind::RegularFile)
            return;
        if (renamed || (fs.name_kind(stored_path, &stored_kind).is_ok() && stored_kind == NameKind::Missing))
            (void)fs.rename(working_path, stored_path);
    };
    try {
        flow(program, file);
    } catch (...) {
        put_back();
        throw;
    }
    put_back();
}

void run_main_menu(Program& program) {
    ObjectList map_list = make_map_list();
    connect_found_idea_screens(program);
    // The clock greets the first main menu; when the main menu comes back, it
    // runs again unless the user chose to skip it (skip-clock).
    ClockRun clock = ClockRun::UntilKey;
    MenuState menu;
    for (Choice chosen; !chosen.is(map::kList, map::kExit);) {
        reset_for_main_menu(program, menu.finds);
        const MainScreenShown shown = show_main_screen_until_key(program, clock);
        clock = program.settings.skip_clock ? ClockRun::Skip : ClockRun::UntilKey;
        draw_active_file_box(program);
        // The quick find's keys open it from the running clock as well; any
        // other key that stops the clock is used up.
        const Choice stopped_by = Choice::key(shown.stopped_by);
        chosen = is_quick_find_key(stopped_by)
                     ? stopped_by
                     : run_screen_loop(program.display, map_list, shown.focus, DrawFirst::No);
        dispatch(program, menu, chosen);
    }
    close_active_file(program);
}

}  // namespace notionex
