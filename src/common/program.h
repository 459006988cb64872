#pragma once

#include <memory>
#include <string>

#include "cards/card_file.h"
#include "cards/card_layout.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/display/screen_objects.h"
#include "platform/file_system.h"
#include "platform/printer/printer_port.h"

namespace notionex {

// A program flag of the design ("ON"/"OFF", or 1/0).
enum class OnOff : uint8_t { Off, On };

// How the chosen idea was found: by the text search or from the list of all ideas.
enum class FoundVia : uint8_t { Nothing, Title, List };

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

    // Flags shared with the find flows (Parts 3.1, 3.2).
    OnOff edit_mode = OnOff::Off;          // On while a find serves EDIT AN IDEA
    OnOff print_select_mode = OnOff::Off;  // On while a find serves PRINT SELECTED
    OnOff print_chosen = OnOff::Off;       // On once a view screen accepted the idea for printing
    int chosen_item = 0;                   // 1-based line taken from a list; 0: none
    FoundVia found_via = FoundVia::Nothing;
    OnOff search_again = OnOff::Off;
    OnOff matches_found = OnOff::Off;
    OnOff leave_list = OnOff::Off;  // On: leave the list of all ideas after this pass
    uint32_t card_count = 0;
    uint32_t card_no = 0;
    uint32_t match_no = 0;

    // A path inside the data directory.
    std::string path(const std::string& name) const { return path_join(work_dir, name); }
};

}  // namespace notionex
