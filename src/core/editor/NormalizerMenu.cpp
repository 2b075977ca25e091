/*
 * Builds the popup items that let a Table show its label tags, and a Function show or become a
 * Table's label. It also writes a chosen link into the definition's label column.
 */
#include "editor/NormalizerMenu.h"

#include "util/Format.h"

namespace calvane {

namespace {
bool isTableRow(const DefFile& def, int row) {
    // This is a substring test on the TYPE cell, whereas the shown tag's type is compared for
    // equality.
    return def.cell(row, colTYPE).find(kTypeTable) != std::string::npos;
}
} // namespace

std::vector<PopupItem> normalizerItems(const DefFile& def, const TagDef& tag) {
    using Kind = PopupItem::Kind;
    // Every list starts with a separator. A tag that is neither a Table nor a Function gets only
    // that. So does a Function in a definition with no Table.
    std::vector<PopupItem> items{{Kind::Separator, {}}};
    if (tag.type == kTypeTable) {
        if (tag.rowLabel != 0 && !tag.rowLabelName.empty())
            items.push_back({Kind::ShowTag, tag.rowLabelName});
        if (tag.colLabel != 0 && !tag.colLabelName.empty())
            items.push_back({Kind::ShowTag, tag.colLabelName});
        return items;
    }
    if (tag.type != kTypeFunction)
        return items;
    bool x = false;
    bool y = false;
    bool anyTable = false;
    for (int r = 1; r <= def.tagCount(); ++r) {
        if (!isTableRow(def, r))
            continue;
        anyTable = true;
        // The labels are read as hex from the definition cells and compared with the Function's
        // address.
        const auto rowLabel = static_cast<std::uint32_t>(scanHex(def.cell(r, colROW_LABEL)));
        const auto colLabel = static_cast<std::uint32_t>(scanHex(def.cell(r, colCOL_LABEL)));
        if (rowLabel == tag.addr) {
            items.push_back({Kind::ShowTag, def.cell(r, colNAME)});
            x = true;
        } else if (!x && colLabel == tag.addr) {
            items.push_back({Kind::ShowTag, def.cell(r, colNAME)});
            y = true;
        }
    }
    if (x || y) {
        items.push_back({Kind::Separator, {}});
        if (x)
            items.push_back({Kind::LinkX, kLinkThisX});
        if (y)
            items.push_back({Kind::LinkY, kLinkThisY});
    } else if (anyTable) {
        items.push_back({Kind::LinkX, kLinkAsX});
        items.push_back({Kind::LinkY, kLinkAsY});
    }
    return items;
}

std::vector<std::string> tableNames(const DefFile& def) {
    std::vector<std::string> names;
    for (int r = 1; r <= def.tagCount(); ++r)
        if (isTableRow(def, r))
            names.push_back(def.cell(r, colNAME));
    return names;
}

Status linkNormalizer(DefFile& def, const TagDef& normalizer, std::string_view tableName,
                      NormalizerAxis axis) {
    const std::string key = toLower(tableName);
    for (int r = 1; r <= def.tagCount(); ++r) {
        // Names match case-insensitively, and only the first matching Table row is changed.
        if (!isTableRow(def, r) || toLower(def.cell(r, colNAME)) != key)
            continue;
        const DefColumn column = axis == NormalizerAxis::X ? colROW_LABEL : colCOL_LABEL;
        // At least four uppercase hex digits are written; for example, 0x1A2 becomes "01A2".
        def.cells().setCell(r, column, strprintf("%04X", normalizer.addr));
        if (axis == NormalizerAxis::Y)
            return Status::success();
        // For X, the definition is then saved to its own path and any save failure is returned.
        auto saved = SaveDefFile(def, def.path());
        return saved ? Status::success() : saved.status();
    }
    // When no Table has that name, nothing is changed.
    return Status::failure(def.path().string() + ": no Table named " + std::string(tableName));
}

} // namespace calvane
