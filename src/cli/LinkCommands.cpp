/*
 * Runs the link subcommands on the editor's link list. list prints the first two cells of each
 * row, separated by a tab. find prints what FindLinkedDef returns for one name, and add stores a
 * pair through AddLink. The subcommand and its word count are checked before the list file is
 * loaded.
 */
#include "CliArgs.h"
#include "CliSettings.h"
#include "Commands.h"

#include "defs/LinkList.h"

#include <iostream>

namespace calvane::cli {

int runLink(const Words& words) {
    if (words.empty())
        throw UsageError{"link needs a subcommand: list, find, add"};
    const std::string& sub = words[0];
    CliArgs args(Words(words.begin() + 1, words.end()), {"--links"});
    // The editor's link list: the setting DefinitionFileName, by default eec_def.cfg in the
    // program folder.
    const std::string file =
        args.option("--links").value_or(CliSettings().settings.definitionFileName());

    // Positional words each subcommand takes: list 0, find 1, add 2. Any other subcommand is
    // refused before the file is read.
    std::size_t expected = 0;
    if (sub == "find")
        expected = 1;
    else if (sub == "add")
        expected = 2;
    else if (sub != "list")
        throw UsageError{"unknown link subcommand " + sub};
    args.expectPositional(expected);

    DefLinkList links;
    const Status loaded = links.LoadLinkList(file);
    if (!loaded)
        return fail(loaded.message());

    if (sub == "list") {
        const TextGrid& table = links.table();
        for (int r = 0; r < table.rowCount(); ++r)
            std::cout << table.cell(r, 0) << '\t' << table.cell(r, 1) << '\n';
    } else if (sub == "find") {
        std::cout << links.FindLinkedDef(args.positional()[0]) << '\n';
    } else {
        const Status added = links.AddLink(args.positional()[0], args.positional()[1]);
        if (!added)
            return fail(added.message());
    }
    return kExitOk;
}

} // namespace calvane::cli
