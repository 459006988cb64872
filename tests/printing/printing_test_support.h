#pragma once

#include <memory>

#include "common/program.h"
#include "files/file_test_support.h"
#include "platform/memory_file_system.h"
#include "platform/printer/recording_printer_port.h"

namespace notionex::testing {

// A program on a memory disk with a recording printer and "IDEAS   .CRD"
// (/d/IDEAS.CRD) as its active file.
struct PrintingFixture {
    PrintingFixture() {
        presenter.attach(&display.frame_buffer());
        (void)fs.create_directories("/d");
        auto owned = std::make_unique<RecordingPort>();
        port = owned.get();
        program.printer = std::move(owned);
        program.active_file = "IDEAS   .CRD";
    }

    MemoryFileSystem fs;
    ScriptedPresenter presenter;
    VirtualClock clock{DateTime{2026, 12, 22, 2, 10, 30, 0, 0}};
    Display display{presenter};
    Program program{display, fs, clock, "/d"};
    RecordingPort* port = nullptr;
};

}  // namespace notionex::testing
