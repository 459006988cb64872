// Print All: every idea of the active file, one a page.
#include "printing/print_notice.h"
#include "printing/printing_flows.h"
#include "printing/report_pages.h"

namespace notionex {

void run_print_all(Program& program) {
    print_active_file(program, Report::All, print_every_idea);
}

}  // namespace notionex
