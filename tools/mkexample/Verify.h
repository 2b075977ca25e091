#pragma once

#include "Examples.h"
#include "util/Status.h"

namespace calvane::examples {

// Checks an example with the core's own layout and identification functions: the banks are
// found where they were placed, the layout code and the normalised image are as intended,
// the strategy is recognised by the intended route, and every tag's bytes sit at its ADDR
// in the normalised image.
Status verifyExample(const Example& example);

} // namespace calvane::examples
