#pragma once

#include "image/BinImage.h"

#include <string>

namespace calvane {

// What a reader must know before trusting any value of an image as loaded, or "" when there
// is nothing to say. A file shorter than its layout is padded with erased bytes that look
// like data, and a file whose banks no layout rule recognised is shown as read:
//   "the file holds 0 bytes: every value shown comes from padding"
//   "the file holds 10 bytes: values from image offset 000A to DFFF come from padding"
//   "banks not recognised: the file is shown as read"
// The data editor shows it in its message label, the command line on stderr, and the
// finders and listings as the first line of their reports.
std::string loadWarning(const BinImage& image);

} // namespace calvane
