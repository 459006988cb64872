#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "cards/card_file.h"
#include "cards/card_layout.h"
#include "cards/daily_copies.h"
#include "cards/search_engine.h"
#include "common/draft_slot.h"
#include "common/settings.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/display/display.h"
#include "platform/display/dynamic_array.h"
#include "platform/display/screen_objects.h"
#include "platform/printer/printer_port.h"

namespace notionex {

// A program flag ("ON"/"OFF", or 1/0).
enum class OnOff : uint8_t { Off, On };

// How the chosen idea was found: by the text search or from the list of all ideas.
enum class FoundVia : uint8_t { Nothing, Title, List };

struct Program;
struct FindSession;

// What a view screen reports to the list that showed it: the idea was only
// viewed, "Print It!" accepted it for printing, or the screen closed the
// active file (Restore on an idea of the trash, whether the idea went back or
// not), which the list then opens again and lists anew.
enum class ViewEnd : uint8_t { Viewed, PrintIt, FileClosed };
// What the edit screen reports to the list that showed it: the find is over,
// or "More Edits?" was answered YES and the list is to be built again.
enum class EditEnd : uint8_t { Done, MoreEdits };

// Screens of other subsystems that the lists of found ideas call: the view
// screens and the edit screen, all on the card in the `IDEAS` card buffer.
// They report what happened; the lists decide what follows. The shell fills
// them in at start-up; calling one that is not filled in throws
// std::logic_error (a program put together wrongly, never a user's doing).
struct FoundIdeaScreens {
    // " File you selected from the list ", from the match list
    std::function<ViewEnd(Program&, const FindSession&)> view_match;
    // " Item you selected from the list ", from the list of all ideas
    std::function<ViewEnd(Program&, const FindSession&)> view_listed;
    // the edit screen, from either list
    std::function<EditEnd(Program&, const FindSession&)> edit;

    ViewEnd show_match(Program& program, const FindSession& find) const {
        return connected(view_match, "view_match")(program, find);
    }
    ViewEnd show_listed(Program& program, const FindSession& find) const {
        return connected(view_listed, "view_listed")(program, find);
    }
    EditEnd edit_chosen(Program& program, const FindSession& find) const {
        return connected(edit, "edit")(program, find);
    }

  private:
    template <typename Screen>
    static const Screen& connected(const Screen& screen, const char* name) {
        if (!screen)
            throw std::logic_error(std::string("the found ideas' screen ") + name + " is not connected");
        return screen;
    }
};

// The program-wide state that flows share: the services, the active file and
// the `IDEAS` card buffer. A find keeps its own state in a FindSession
// (common/find_session.h), which its flows hand on, and the lists it fills in
// the main menu's FindLists (common/find_lists.h).
struct Program {
    Program(Display& display, FileSystem& fs, Clock& clock, std::string work_dir)
        : display(display),
          fs(fs),
          clock(clock),
          work_dir(std::move(work_dir)),
          drafts_dir(this->work_dir),
          daily_copies(fs, clock, path_join(this->work_dir, std::string(kBackupsFolder))),
          active_card(fs, clock) {
        // The idea files the user works on get a copy of every day.
        active_card.set_before_first_change(
            [this](const std::string& path, File& data) { (void)daily_copies.keep(path, data); });
    }

    Display& display;
    FileSystem& fs;
    Clock& clock;
    // The data directory: the program's own files and the user's idea files.
    std::string work_dir;
    // Where the drafts of what is typed are kept (common/draft_slot.h): the
    // program's state folder, or the data directory when none is given.
    std::string drafts_dir;
    // The folder of the settings file; empty: no settings are read or kept.
    std::string config_dir;
    // The settings as the program started with them (common/settings.h).
    Settings settings;
    // This program's own draft slot, taken at its first draft.
    DraftSlot draft_slot;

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
    // The copies of the day of the active file, in the data directory's
    // backups folder (cards/daily_copies.h).
    DailyCopies daily_copies;
    CardFile active_card;
    // The file last told to be opened to be read only (its host path), so
    // that the note is not shown again for it at every open.
    std::string told_read_only;
    // The file open on another machine that the user chose to read only (its
    // host path): read so again without asking, until it is taken over.
    std::string read_only_elsewhere;

    // Asked what to do when a card-file operation meets a device error (a full
    // disk, a read-only medium, media gone); none: the operation fails.
    DeviceErrorHandler* device_errors = nullptr;

    // The printer on the first parallel port (the headless runner's --printer
    // option: a file, or offline, which is never ready).
    std::unique_ptr<PrinterPort> printer;

    FoundIdeaScreens found_idea_screens;

    // A path inside the data directory.
    std::string path(const std::string& name) const { return path_join(work_dir, name); }
};

}  // namespace notionex
