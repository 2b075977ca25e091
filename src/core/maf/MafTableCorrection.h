#pragma once

// The correction from a log on the MAF editor's rows: the rows read as a curve, and the new
// flows put back into them with their raw words exact.

#include "maf/MafCorrection.h"
#include "maf/MafCurve.h"
#include "maf/MafTable.h"
#include "util/Status.h"

namespace calvane::maf {

// Rows 1..n that hold both values, as the curve the engine computer reads: the raw words the
// rows stand for (wordForText), a row above 5.2 V being the top of the range. Refused with
// fewer than two such rows.
Result<MafCurve> curveOfTable(const MafTable& table);

// Each corrected row's flow text and raw y word become the new flow (the row is the curve
// point's index + 1), so that writing the table puts exactly the new words into a bin.
void applyCorrection(MafTable& table, const MafCorrection& correction);

} // namespace calvane::maf
