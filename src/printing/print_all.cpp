// Print All: every idea of the active file, one a page.
#include "common/active_file.h"
#include "printing/print_notice.h"
#include "printing/printing_flows.h"
#include "printing/report_pages.h"

namespace notionex {

void run_print_all(Program& program) {
    PrintSession session(program, Report::All);
    if (session.ready()) {
        // A missing file is created empty (and prints nothing).
        (void)program.active_card.open(CardOpenMode::OpenOrCreate, active_file_path(program), program.ideas);
        print_every_idea(session.line(), program.active_card, program.ideas,
                         [&session] { return session.stop_requested(); });
        session.finish();
    }
    close_active_file(program);
}

}  // namespace notionex
