// Print Selected: the one idea a find has left in the card buffer.
#include "common/active_file.h"
#include "printing/print_notice.h"
#include "printing/printing_flows.h"
#include "printing/report_pages.h"

namespace notionex {

void run_print_selected(Program& program) {
    {
        PrintSession session(program, Report::Selected);
        if (session.ready()) {
            // The card buffer is printed as it is; the file is not read.
            print_idea_page(session.line(), IdeaCard(program.ideas), IdeaPage::Selected);
            session.finish();
        }
    }
    close_active_file(program);
}

}  // namespace notionex
