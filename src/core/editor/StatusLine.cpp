/*
 * Builds the text shown around the tag grid from the tag record alone. statusText picks one of
 * three printf formats by TYPE, statusLine puts the name in front of it, and unitsLabel builds the
 * units caption from ROW_UNITS and COL_UNITS.
 */
#include "editor/StatusLine.h"

#include "util/Format.h"

namespace calvane {

std::string statusText(const TagDef& tag) {
    const double xmult = tag.xmult;
    const double ymult = tag.ymult;
    // %X prints ADDR in upper-case hex without leading zeros, and %4.2f prints the multipliers
    // with two decimals, so 1.5 shows as "1.50". A Scalar shows no ybp or ymult.
    if (tag.type == kTypeScalar)
        return strprintf("addr=%X[%dx%d] size=%d type=%s xbp=%d xmult=%4.2f", tag.addr, tag.rows,
                         tag.cols, tag.size, tag.type.c_str(), tag.xbp, xmult);
    // A Table also shows both label addresses, each with its resolved name in brackets. A label
    // whose name is empty shows as "[]".
    if (tag.type == kTypeTable)
        return strprintf("addr=%X[%dx%d] row_label=%X[%s] col_label=%X[%s] size=%d type=%s "
                         "xbp=%d ybp=%d xmult=%4.2f ymult=%4.2f",
                         tag.addr, tag.rows, tag.cols, tag.rowLabel, tag.rowLabelName.c_str(),
                         tag.colLabel, tag.colLabelName.c_str(), tag.size, tag.type.c_str(),
                         tag.xbp, tag.ybp, xmult, ymult);
    return strprintf("addr=%X[%dx%d] size=%d type=%s xbp=%d ybp=%d xmult=%4.2f ymult=%4.2f",
                     tag.addr, tag.rows, tag.cols, tag.size, tag.type.c_str(), tag.xbp, tag.ybp,
                     xmult, ymult);
}

std::string statusLine(const TagDef& tag) {
    return "  " + tag.name + "  " + statusText(tag);
}

std::string unitsLabel(const TagDef& tag) {
    // A Table label starts with a blank and uses ROW_UNITS only. A Function label has no leading
    // blank, so rowUnits "rpm" with empty colUnits gives "[rpm]".
    if (tag.type == kTypeTable)
        return tag.rowUnits.empty() ? std::string() : " [" + tag.rowUnits + "]";
    if (tag.type == kTypeFunction) {
        const bool row = !tag.rowUnits.empty();
        const bool col = !tag.colUnits.empty();
        if (row && col)
            return "[" + tag.rowUnits + "] [" + tag.colUnits + "]";
        if (row)
            return "[" + tag.rowUnits + "]";
        if (col)
            return "[" + tag.colUnits + "]";
    }
    // This is reached by every other TYPE and by a Function whose two units are both empty.
    return {};
}

} // namespace calvane
