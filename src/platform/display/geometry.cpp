/*
 * Maps anchor lines to cell rows by integer division, giving the left-over rows to a middle run of
 * lines.
 */
#include "platform/display/geometry.h"

namespace notionex {

int anchor_row(int line, int rows) {
    line = std::clamp(line, 0, 23);
    const int q = (rows - 1) / 24;
    const int e = (rows - 1) % 24;
    int row = line * q;
    if (e > 0) {
        const int s = 25 - e;
        const int start = s / 2 + (s % 2 != 0 ? 1 : 0);
        if (line >= start && line < start + e)
            row += line - start + 1;
        else if (line >= start + e)
            row += e + 1;
    }
    return row;
}

}  // namespace notionex
