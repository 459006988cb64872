#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cards/card_file.h"
#include "cards/card_layout.h"
#include "cards/query_snapshot.h"
#include "cards/search_engine.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/display/dynamic_array.h"
#include "platform/display/screen_objects.h"
#include "platform/file_system.h"
#include "platform/printer/printer_port.h"

namespace notionex {

// A program flag ("ON"/"OFF", or 1/0).
enum class OnOff : uint8_t { Off, On };

// How the chosen idea was found: by the text search or from the list of all ideas.
enum class FoundVia : uint8_t { Nothing, Title, List };

struct Program;

// A flow over the program state: no other arguments, results in the state.
using Flow = std::function<void(Program&)>;

// What a view screen reports to the list that showed it: the idea was only
// viewed, or "Print It!" accepted it for printing.
enum class ViewEnd : uint8_t { Viewed, PrintIt };
// What the edit screen reports to the list that showed it: the find is over,
// or "More Edits?" was answered YES and the list is to be built again.
enum class EditEnd : uint8_t { Done, MoreEdits };

// Screens of other subsystems that the lists of found ideas call: the view
// screens and the edit screen, all on the card in the `IDEAS` card buffer.
// They report what happened; the lists decide what follows. The shell fills
// them in at start-up; a call that is not filled in does nothing.
struct FoundIdeaScreens {
    // " File you selected from the list ", from the match list
    std::function<ViewEnd(Program&)> view_match;
    // " Item you selected from the list ", from the list of all ideas
    std::function<ViewEnd(Program&)> view_listed;
    // the edit screen, from either list
    std::function<EditEnd(Program&)> edit;
};

// Capacities of the lists of found ideas: the lines of `LIST OF FOUND IDEAS`
// and the card numbers of the match list.
inline constexpr int kFoundListLines = 300;
inline constexpr size_t kMatchListSize = 500;

// The program-wide state that flows share. Flows are small functions over it:
// they take no other arguments and hand results on through these fields.
struct Program {
    Program(Display& display, FileSystem& fs, Clock& clock, std::string work_dir)
        : display(display), fs(fs), clock(clock), work_dir(std::move(work_dir)), active_card(fs, clock) {}

    Display& display;
    FileSystem& fs;
    Clock& clock;
    // The data directory: the program's own files and the user's idea files.
    std::string work_dir;

    // What the last screen loop reported.
    Choice choice;
    // The active idea file as shown to the user (filler blanks included); empty
    // when no file is active.
    std::string active_file;
    // The host file a picked or named file is (its name may have no DOS form,
    // or blanks at its end), kept with the shown name it belongs to; a name set
    // without one stands for host_file_name of it (common/active_file.h).
    struct HostFile {
        std::string shown;
        std::string path;
    } active_host;
    // The `IDEAS` card layout with its card buffer, and the active file's handle.
    CardLayout ideas = CardLayout::ideas();
    CardFile active_card;

    // Asked what to do when a card-file operation meets a device error (a full
    // disk, a read-only medium, media gone); none: the operation fails.
    DeviceErrorHandler* device_errors = nullptr;

    // The quote of the day's own state, kept from one call to the next: its
    // choice and the random-number routine's seed and draw counter.
    Choice quote_choice;
    uint16_t random_seed = 0;
    uint8_t random_draws = 0;
    // The resource browser's own choice and its blink counter.
    Choice resource_choice;
    int resource_blinks = 0;

    // The printer on the first parallel port (the headless runner's --printer
    // option: a file, or offline, which is never ready).
    std::unique_ptr<PrinterPort> printer;

    // --- The find: the text search and the lists of found ideas -------------
    // The lines of `LIST OF FOUND IDEAS` with the highlighted one: the found
    // list of a text search or the list of all ideas.
    ListField found_list{kFoundListLines};
    // The match list: the card number of each line of the found list, 32-bit
    // so that every card of the largest file is named.
    DynamicArray<uint32_t> match_list{kMatchListSize};
    // The placeholder `IDEAS_TEMP`, whose attached copy of `IDEAS` is the query
    // snapshot of a text search, and the registry that owns that copy (it goes
    // first and clears the placeholder's reference).
    CardLayout ideas_temp = CardLayout::ideas_temp();
    QuerySnapshots snapshots;
    FoundIdeaScreens found_idea_screens;

    // Flags and counters shared by the find flows and the main menu.
    OnOff edit_mode = OnOff::Off;          // On while a find serves EDIT AN IDEA
    OnOff print_select_mode = OnOff::Off;  // On while a find serves PRINT SELECTED
    OnOff print_chosen = OnOff::Off;       // On once a view screen accepted the idea for printing
    int chosen_item = 0;                   // 1-based line taken from a list; 0: none
    FoundVia found_via = FoundVia::Nothing;
    OnOff search_again = OnOff::Off;   // On while the text search shows its query screen again
    OnOff matches_found = OnOff::Off;  // On once a search run found a card
    OnOff leave_list = OnOff::Off;     // On: leave the list of all ideas after this pass
    uint32_t card_count = 0;           // cards in the active file during a find
    uint32_t card_no = 0;              // the card at the current position (1-based)
    uint32_t match_no = 0;             // the card find next match found, or the one a line names
    SearchStatus search_status = SearchStatus::NoMatch;
    uint32_t list_line = 0;      // the next line of the found list and element of the match list
    uint32_t all_list_line = 0;  // the next line of the list of all ideas
    uint32_t match_count = 0;    // elements in use in the match list
    uint32_t match_pos = 0;      // the element that belongs to the line taken
    // How many cards matched in the last search run, the ones that found no
    // room in the lists included.
    uint32_t matches_total = 0;

    // A path inside the data directory.
    std::string path(const std::string& name) const { return path_join(work_dir, name); }
};

}  // namespace notionex
