#pragma once

#include "defs/DefFile.h"
#include "defs/TagDef.h"
#include "editor/EditResult.h"
#include "grid/TextGrid.h"
#include "image/BinImage.h"

namespace calvane {

// Puts the tag's bytes back as they were when the bin was opened and shows it again; the
// hand-off covers the tag's range.
EditResult undoTag(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid);

// Puts the whole image back as opened and shows the current tag again. The hand-off covers
// only the current tag's range: other tags that change back are not sent.
EditResult undoAll(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid);

} // namespace calvane
