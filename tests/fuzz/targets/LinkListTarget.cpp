// The bin-to-definition link list: loaded by the editors, and set aside when it is damaged
// as a bin opens.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "defs/LinkList.h"
#include "defs/PlainContainer.h"

#include <algorithm>

namespace calvane::fuzz {

namespace {

constexpr std::string_view kName = "linklist";

// A list holding one link, so a refused load can be seen to keep it.
DefLinkList listWithOneLink() {
    DefLinkList links;
    links.addLinkRow("/held/car.bin", "/held/car.def");
    return links;
}

} // namespace

int fuzzLinkList(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    namespace fs = std::filesystem;
    // The folder is emptied and made again for each input, so files from an earlier run, such as a
    // list kept aside, cannot sway the checks.
    const fs::path folder = scratchFolder() / "links";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path file = folder / kLinkListFileName;
    putFile(file, bytes);

    // The expectation: the list should load exactly when its bytes decode as a two-column
    // container.
    const bool intact = decodeContainer(bytes, "fuzz", 2, "link list").ok();
    DefLinkList links = listWithOneLink();
    const TextGrid before = links.table();
    const Status loaded = links.LoadLinkList(file);
    if (loaded.ok() != intact)
        violated(kName, "a link list loads exactly when its container has two columns");
    if (!loaded) {
        // A refused load must leave both the held link and the file's bytes as they were.
        if (!(links.table() == before))
            violated(kName, "a refused link list leaves the table as it was");
        if (!sameBytes(getFile(file), bytes))
            violated(kName, "a refused link list leaves the file as it was");
    } else {
        if (links.table().colCount() != 2 || links.table().rowCount() < 1)
            violated(kName, "a loaded list has a header and two columns");
        // Lookups by bin, as every open of a bin does (a few rows: each lookup scans all).
        for (int row = 1; row <= std::min(links.linkRowCount(), 8); ++row) {
            // Column 0 holds the bin and column 1 the definition; the row's definition must be
            // among linkedDefs, and FindLinkedDef must return the last of them.
            const std::string& bin = links.table().cell(row, 0);
            const auto defs = links.linkedDefs(bin);
            if (std::find(defs.begin(), defs.end(), links.table().cell(row, 1)) == defs.end() ||
                !links.IsBinLinked(bin) || links.FindLinkedDef(bin) != defs.back())
                violated(kName, "every row's bin finds its definition");
        }
        const fs::path copy = folder / "copy.cfg";
        // The list saved under another name in the same folder must load back as an equal table.
        if (!links.SaveLinkList(copy))
            violated(kName, "a loaded list can be saved");
        DefLinkList back;
        if (!back.LoadLinkList(copy) || !(back.table() == links.table()))
            violated(kName, "a saved list reads back the same");
        // The edits go to a copy, so links stays as loaded for the comparison with the opener
        // below.
        DefLinkList edited = links;
        edited.addLinkRow("/new/a.bin", "/new/a.def");
        if (!edited.removeLinkRow("/new/a.bin", "/new/a.def"))
            violated(kName, "a link just added can be removed");
    }

    // Opening a bin: a damaged list is kept aside byte for byte and an empty one started.
    putFile(file, bytes);
    // The file is written with the input again, so the opening starts from the exact input bytes
    // whatever the checks above did.
    DefLinkList opener = listWithOneLink();
    const auto opened = opener.loadForOpening(file);
    // loadForOpening must succeed whatever the list's bytes are.
    if (!opened)
        violated(kName, "opening a bin never fails on the content of the list");
    if (intact) {
        // An intact list keeps no copy, gives no notice and ends in the same table LoadLinkList
        // produced.
        if (!opened->keptAs.empty() || !opened->notice.empty() ||
            !(opener.table() == links.table()))
            violated(kName, "an intact list is read as it is when a bin opens");
    } else {
        // A damaged list must leave a copy at keptAs holding the input bytes unchanged.
        if (opened->keptAs.empty() || !sameBytes(getFile(opened->keptAs), bytes))
            violated(kName, "a damaged list is kept aside unchanged");
        if (!(opener.table() == DefLinkList().table()))
            violated(kName, "an empty list is started in place of a damaged one");
        // Reading the file again must give the default empty table, which shows the fresh list was
        // written in place of the damaged one.
        DefLinkList fresh;
        if (!fresh.LoadLinkList(file) || !(fresh.table() == DefLinkList().table()))
            violated(kName, "the empty list started is written");
    }
    return 0;
}

} // namespace calvane::fuzz
