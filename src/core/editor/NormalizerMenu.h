#pragma once

#include "defs/DefFile.h"
#include "defs/TagDef.h"
#include "util/Status.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvane {

// One entry the grid's popup gets after its first three items (Copy, Flip Vertically and
// Paste, Paste).
struct PopupItem {
    enum class Kind {
        Separator,
        ShowTag, // makes the tag named by the caption the current tag and shows it
        LinkX,   // offers the Table names; the chosen table's ROW_LABEL gets this tag's ADDR
        LinkY,   // the same for COL_LABEL
    };
    Kind kind = Kind::Separator;
    std::string caption;
    bool operator==(const PopupItem&) const = default;
};

inline constexpr const char* kLinkThisX = "Link this x_normalizer to a table";
inline constexpr const char* kLinkThisY = "Link this y_normalizer to a table";
inline constexpr const char* kLinkAsX = "Link as x_normalizer to a table";
inline constexpr const char* kLinkAsY = "Link as y_normalizer to a table";

// The normalizer items for the tag shown, starting with the separator: for a Table its
// label tags; for a Function the tables it labels and the link items.
std::vector<PopupItem> normalizerItems(const DefFile& def, const TagDef& tag);

// Names of every row whose TYPE contains "Table", in row order: the menu of a link item.
std::vector<std::string> tableNames(const DefFile& def);

enum class NormalizerAxis { X, Y };

// Sets ROW_LABEL (X) or COL_LABEL (Y) of the first Table row named `tableName` to the
// normalizer's ADDR as four upper-case hexadecimal digits. An X link then saves the
// definition to its path; a Y link changes it in memory only. Fails, changing nothing, when
// no Table has that name, and reports a save that the disk refused.
Status linkNormalizer(DefFile& def, const TagDef& normalizer, std::string_view tableName,
                      NormalizerAxis axis);

} // namespace calvane
