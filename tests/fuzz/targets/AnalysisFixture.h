#pragma once

// The definition and the image the code-analysis targets read against: tags at the addresses
// the seeds' planted instructions name, damaged ADDR cells, two rows at one address, and tags
// that lie across or past the end of the listing image (the MAF transfer function runs past
// the end of a 0xE000-byte image).

#include "defs/DefFile.h"
#include "util/FileIO.h"

namespace calvane::fuzz {

DefFile analysisDefinition();

// An EEC-IV image of 0x6C23 bytes with its calibration pointers at 0x22 (REG_F0 = 0x8C00):
// the word tag at 0x6C22 has only its first byte inside it.
const Bytes& listingImage();

} // namespace calvane::fuzz
