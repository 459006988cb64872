// Print Titles Only: the paged list of dates, titles and categories.
#include "common/active_file.h"
#include "printing/print_notice.h"
#include "printing/printing_flows.h"
#include "printing/report_pages.h"

namespace notionex {

void run_print_titles(Program& program) {
    PrintSession session(program, Report::Titles);
    if (session.ready()) {
        (void)program.active_card.open(CardOpenMode::OpenOrCreate, active_file_path(program), program.ideas);
        print_title_pages(session.line(), program.active_card, program.ideas,
                          [&session] { return session.stop_requested(); });
        session.finish();
    }
    close_active_file(program);
}

}  // namespace notionex
