#include "shell/flows.h"

namespace notionex {

// FIXME: the quote of the day.
void run_quote_of_the_day(Program&) {}

}  // namespace notionex
