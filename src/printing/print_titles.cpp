// Print Titles Only: the paged list of dates, titles and categories.
#include "printing/print_notice.h"
#include "printing/printing_flows.h"
#include "printing/report_pages.h"

namespace notionex {

void run_print_titles(Program& program) {
    print_active_file(program, Report::Titles, print_title_pages);
}

}  // namespace notionex
