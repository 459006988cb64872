// The checking commands: check (is the file whole?) and repair (recover a file
// left open or with a damaged index).

#include "cards/card_file.h"
#include "cards/card_text.h"
#include "cards/count_text.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "tools/crdtool/commands.h"

namespace notionex::crdtool {

// The tests go from coarse to fine and the first to fail gives the verdict: no image, damaged,
// open on another machine, left open, inconsistent. Only a file that passes them all reaches
// kExitOk.
int cmd_check(const std::string& path) {
    std::string error;
    // Refuse makes a damaged index part of the verdict, where cmd_repair asks for a rebuild. A
    // null result goes out through fail; a file found damaged still yields an image, with the
    // cause in its status and reason.
    auto opened = read_image(path, DamagedIndex::Refuse, &error);
    if (!opened) {
        return fail(error);
    }
    const CardFileImage& im = opened->image;
    StandardOutput& out = standard_output();
    const std::string shown = shown_text(path);
    // What repair would make of a damaged or inconsistent file, after the
    // verdict; the file is not changed.
    const auto repair_line = [&] {
        if (const std::string repair = repair_sentence(path); !repair.empty()) {
            out << shown << ": " << repair << "\n";
        }
    };
    if (im.status != OpenStatus::Success) {
        out << shown << ": damaged: " << shown_text(im.reason) << "\n";
        if (im.status == OpenStatus::NotCardFile) {
            repair_line();
        }
        return kExitFailed;
    }
    // Must stand before the plain left_open branch, which this case would also enter: the user
    // would then be told to repair with no word that another machine has the file open. The holder
    // may be absent, so it is tested before it is dereferenced.
    if (im.left_open && im.work_index_holder &&
        judge_work_index_holder(*im.work_index_holder, Machine::real()) == HolderIs::OtherMachine) {
        out << shown << ": " << shown_text(held_elsewhere_sentence(*im.work_index_holder))
            << " (a sync engine brought its work files here); crdtool repair takes it over, for a machine "
               "that is gone\n";
        return kExitFailed;
    }
    if (im.left_open) {
        out << shown << ": left open; ";
        // An empty problem text stands for a usable work index, and the card count is then taken
        // from the image's index.
        if (im.work_index_problem.empty()) {
            out << "its work index file " << path_basename(im.work_index_path) << " is intact ("
                << counted(im.index.size(), "card") << ")";
        } else {
            out << shown_text(im.work_index_problem) << ", so the index must be rebuilt from the records";
        }
        out << "; crdtool repair restores it\n";
        return kExitFailed;
    }
    // The same verdict as the program's open, which refuses such a file.
    const std::vector<std::string> faults = card_file_faults(*opened->file, im, nullptr);
    if (!faults.empty()) {
        for (const auto& f : faults) {
            out << shown << ": inconsistent: " << shown_text(f) << "\n";
        }
        repair_line();
        return kExitFailed;
    }
    out << shown << ": whole: " << counted(im.index.size(), "card") << ", " << im.dead_space
        << " bytes of dead space\n";
    return kExitOk;
}

int cmd_repair(const std::string& path) {
    RecoveryReport report;
    OpenStatus st = recover_card_file(FileSystem::real(), Clock::system(), nullptr, path, nullptr,
                                      DamagedIndex::RebuildFromRecords, &report);
    if (st != OpenStatus::Success) {
        // For InUse the status text alone is the reason; otherwise the report's detail leads and
        // the status follows in brackets.
        const std::string why = st == OpenStatus::InUse
                                    ? std::string(to_string(st))
                                    : shown_text(report.detail) + " (" + std::string(to_string(st)) + ")";
        return fail(path + ": " + why + "; the file is unchanged");
    }
    StandardOutput& out = standard_output();
    const std::string shown = shown_text(path);
    // A takeover is announced only when the file was rewritten; a holder reported for an untouched
    // file prints nothing here.
    if (report.rewritten && report.holder &&
        judge_work_index_holder(*report.holder, Machine::real()) == HolderIs::OtherMachine) {
        out << shown << ": taken over from the machine " << shown_text(report.holder->machine.host_name)
            << ", which had it open since " << holder_time_text(report.holder->since) << "\n";
    }
    // Success covers both outcomes, so `rewritten` tells a repaired file from one that needed
    // nothing.
    if (!report.rewritten) {
        out << shown << ": nothing to repair: the file is whole\n";
    } else {
        out << shown << ": " << shown_text(report.detail) << "\n";
    }
    return kExitOk;
}

}  // namespace notionex::crdtool
