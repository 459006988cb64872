#pragma once

#include <string>

#include "common/program.h"
#include "extras/extras_state.h"

namespace notionex {

// The quote of the day: a quotation drawn at random from QUOTER.CRD in the data
// directory (the caller gives the quotation file that name while it runs), shown
// until the user answers NO to "More?". The random numbers go on from `extras`.
void run_quote_of_the_day(Program& program, ExtrasState& extras);
// The same on the quotation file `file`. It is only read: a symbolic link
// there is not followed, and nothing is made or written, so a missing file
// shows an empty quotation.
void run_quote_of_the_day(Program& program, ExtrasState& extras, const std::string& file);

}  // namespace notionex
