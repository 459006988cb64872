#pragma once

#include "common/program.h"

namespace notionex {

// The quote of the day: a quotation drawn at random from QUOTER.CRD in the data
// directory (the caller gives the quotation file that name while it runs), shown
// until the user answers NO to "More?".
void run_quote_of_the_day(Program& program);

}  // namespace notionex
