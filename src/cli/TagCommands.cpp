/*
 * Runs the tag subcommands on a bin and its definition. list names each tag with its tree group
 * and type, and show prints a tag's grid. set changes one cell, and edit applies a value command
 * or a smoothing to a selected rectangle. Each subcommand opens a Session: it loads the bin,
 * recognises its checksum on the bytes as read, and reads the definition with names fixed and
 * lower-cased. set and edit fill the tag's grid from the image, change it and store it through the
 * tag. They then pass through finish, which updates the checksum and writes the output file.
 */
#include "CliArgs.h"
#include "CliBin.h"
#include "CliGrid.h"
#include "CliSettings.h"
#include "Commands.h"

#include "defs/DefFile.h"
#include "editor/ChecksumUpkeep.h"
#include "editor/GridShape.h"
#include "editor/TagGrid.h"
#include "editor/TagTree.h"
#include "editor/TypedValue.h"
#include "editor/ValueCommands.h"
#include "image/BinImage.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <climits>
#include <iostream>
#include <map>

namespace calvane::cli {

namespace {

// The bin, its definition and the definition path used in every message, held for one command.
struct Session {
    BinImage image;
    DefFile def;
    std::string defPath;
    // Recognised on the bin as read, like the data editor does when it opens one.
    ChecksumUpkeep checksum;
};

// The definition as the data editor holds it, read without touching the file: names
// corrected and lower-cased in memory only.
Status readDefinition(DefFile& def, const std::string& path) {
    auto read = readDefinitionFile(path);
    if (!read)
        return read.status();
    def = std::move(*read);
    def.FixTagNames();
    lowerCaseTagNames(def);
    return Status::success();
}

Result<Session> openSession(const std::string& bin, const std::string& defPath) {
    // Checked first, so a missing bin gets a plain "no such file" message.
    if (!fileExists(bin))
        return Status::failure(bin + ": no such file");
    auto image = loadBinWarned(bin, kByteOrderFord);
    if (!image)
        return image.status();
    Session session{std::move(*image), DefFile(), defPath, ChecksumUpkeep()};
    session.checksum.recognise(session.image);
    const Status read = readDefinition(session.def, defPath);
    if (!read)
        return read;
    return session;
}

Result<TagDef> findTag(const Session& session, const std::string& name) {
    const std::string key = toLower(name);
    // Lookups use the lower-cased name, matching the definition's names lower-cased on reading. An
    // empty name is refused before the lookup, and a result of 0 means no tag.
    if (key.empty() || session.def.FindTagByName(key) == 0)
        return Status::failure(session.defPath + ": no tag named " + name);
    return session.def.tagByName(key);
}

// Grid coordinates: the title row and column are 0.
int gridIndex(const std::string& what, const std::string& text) {
    // Bounds 0 to INT_MAX; `what` names the value in the error readWhole raises.
    return static_cast<int>(readWhole(what, text, 0, INT_MAX));
}

GridRect parseSelection(const std::string& text) {
    int parts[4] = {};
    std::size_t start = 0;
    // Exactly three commas are allowed: parts 0 to 2 must each end at a comma and part 3 must have
    // none. "1,2,3,4" passes, while "1,2,3" and "1,2,3,4,5" are refused.
    for (int i = 0; i < 4; ++i) {
        const auto comma = text.find(',', start);
        if ((i < 3) == (comma == std::string::npos))
            throw UsageError{"--sel takes LEFT,TOP,RIGHT,BOTTOM, not \"" + text + "\""};
        parts[i] =
            gridIndex("--sel", text.substr(start, comma == std::string::npos ? std::string::npos
                                                                             : comma - start));
        start = comma + 1;
    }
    GridRect rect{parts[0], parts[1], parts[2], parts[3]};
    // Corners may come in either order: "5,4,1,2" becomes left 1, top 2, right 5, bottom 4.
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    return rect;
}

// Writes the image and reports clamped cells; the clamping is no failure. A tag that could
// not be stored writes nothing. The correction word is set as the editor sets it after an
// edit, so a bin changed here runs in the engine computer without a ROM fault.
int finish(Session& session, const EditResult& result, const std::string& out) {
    // A refusal returns before afterEdit and the write, so the output file is neither created nor
    // changed.
    if (!result.refused.empty())
        return fail(session.defPath + ": " + result.refused);
    // The settings' keepChecksum value is passed here, while maf correct always passes true.
    session.checksum.afterEdit(session.image, CliSettings().settings.keepChecksum());
    const Status written = writeFileAtomic(out, session.image.imageBytes());
    if (!written)
        return fail(written.message());
    // Clamped cells are reported on standard error only after the file is written, and the command
    // still exits with success.
    if (!result.clamped.empty())
        std::cerr << clampedText(result.clamped) << '\n';
    return kExitOk;
}

std::string where(const Session& session, const TagDef& tag) {
    return session.defPath + ": " + tag.name;
}

int tagList(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(2);
    auto session = openSession(args.positional()[0], args.positional()[1]);
    if (!session)
        return fail(session.message());
    auto tree = emptyTagTree();
    addTagsToTree(tree, session->def);
    // Each root of the tree is a group and its children are tags. Each line is tag name, group and
    // the TYPE cell of the tag's definition row.
    for (const TreeNode& root : tree)
        for (const TreeNode& node : root.children)
            std::cout << node.text << '\t' << root.text << '\t'
                      << session->def.cell(node.row, colTYPE) << '\n';
    return kExitOk;
}

int tagShow(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(3);
    auto session = openSession(args.positional()[0], args.positional()[1]);
    if (!session)
        return fail(session.message());
    auto tag = findTag(*session, args.positional()[2]);
    if (!tag)
        return fail(tag.message());
    TextGrid grid;
    const TagView view = FillTagGrid(grid, session->image.imageBytes(), session->def, tag->name);
    printGrid(grid);
    std::cout << "units: " << view.unitsLabel << '\n' << "status: " << view.statusLine << '\n';
    return kExitOk;
}

int tagSet(const Words& words) {
    // Only -o is an option here, so a negative TEXT such as "-5" stays a positional word.
    Words positional;
    std::string out;
    // Any word but -o and its value is positional, so the option may come anywhere. In "tag set
    // b.bin d.def rpm 1 1 -5 -o out.bin", -5 stays the TEXT.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "-o") {
            if (i + 1 >= words.size())
                throw UsageError{"option -o needs a value"};
            out = words[++i];
        } else {
            positional.push_back(words[i]);
        }
    }
    if (positional.size() != 6)
        throw UsageError{"tag set takes BIN DEF NAME ROW COL TEXT -o OUT"};
    // An empty value given as -o "" also ends here.
    if (out.empty())
        throw UsageError{"option -o is required"};
    // Indices are parsed before any file is opened, so a bad ROW or COL fails without reading the
    // bin.
    const int row = gridIndex("ROW", positional[3]);
    const int col = gridIndex("COL", positional[4]);

    auto session = openSession(positional[0], positional[1]);
    if (!session)
        return fail(session.message());
    auto tag = findTag(*session, positional[2]);
    if (!tag)
        return fail(tag.message());
    TextGrid grid;
    FillTagGrid(grid, session->image.imageBytes(), session->def, tag->name);
    // The grid filled from the image sets the bounds. Cells outside it, and header rows or
    // columns, are refused before the text is checked.
    if (!grid.inside(row, col))
        return fail(where(*session, *tag) + ": cell " + std::to_string(row) + "," +
                    std::to_string(col) + " is outside the grid of " +
                    std::to_string(grid.rowCount()) + " rows and " +
                    std::to_string(grid.colCount()) + " columns");
    if (row < grid.fixedRows() || col < grid.fixedCols())
        return fail(where(*session, *tag) + ": cell " + std::to_string(row) + "," +
                    std::to_string(col) + " is a header cell");
    if (const auto refusal = typedValueRefusal(positional[5]))
        return fail(where(*session, *tag) + ": " + *refusal);
    grid.setCell(row, col, positional[5]);
    // The EditResult carries the refusal or clamped cells that finish reports.
    const EditResult result = storeAndShow(session->image, session->def, *tag, grid);
    return finish(*session, result, out);
}

int tagEdit(const Words& words) {
    CliArgs args(words, {"--amount", "--sel", "-o"});
    args.expectPositional(4);
    const std::string out = args.requireOption("-o");
    const GridRect selection = parseSelection(args.requireOption("--sel"));
    // A text that is no number would read as 0: fill would zero the cells.
    args.realOption("--amount");
    // With no --amount the value operations use 2; the smooth operations take no amount.
    const std::string amount = args.option("--amount").value_or("2");
    const std::string op = args.positional()[3];
    static const std::map<std::string, ValueCommand> valueOps = {
        {"add", ValueCommand::Add},           {"sub", ValueCommand::Subtract},
        {"addpct", ValueCommand::AddPercent}, {"subpct", ValueCommand::SubtractPercent},
        {"fill", ValueCommand::Fill},
    };
    const auto valueOp = valueOps.find(op);
    // Names outside the map are only accepted if they are one of the two smooth operations.
    if (valueOp == valueOps.end() && op != "smooth-across" && op != "smooth-down")
        throw UsageError{"unknown edit operation " + op +
                         " (add, sub, addpct, subpct, fill, smooth-across, smooth-down)"};

    auto session = openSession(args.positional()[0], args.positional()[1]);
    if (!session)
        return fail(session.message());
    auto tag = findTag(*session, args.positional()[2]);
    if (!tag)
        return fail(tag.message());
    TextGrid grid;
    FillTagGrid(grid, session->image.imageBytes(), session->def, tag->name);
    const GridRect data = dataArea(gridShape(*tag));
    // The selection must lie inside the tag's data cells, which come from its shape, not merely
    // inside the grid.
    if (!isInside(data, selection))
        return fail(where(*session, *tag) + ": selection " + args.requireOption("--sel") +
                    " lies outside the data cells " +
                    strprintf("%d,%d,%d,%d", data.left, data.top, data.right, data.bottom));
    grid.setSelection(selection);
    EditResult result;
    if (valueOp != valueOps.end())
        result = applyValueCommand(session->image, session->def, *tag, grid, selection,
                                   valueOp->second, amount);
    else if (op == "smooth-across")
        result = smoothAcross(session->image, session->def, *tag, grid, selection);
    else
        result = smoothDown(session->image, session->def, *tag, grid, selection);
    return finish(*session, result, out);
}

} // namespace

// Each subcommand receives the words after its name.
int runTag(const Words& words) {
    if (words.empty())
        throw UsageError{"tag needs a subcommand: list, show, set, edit"};
    const Words rest(words.begin() + 1, words.end());
    const std::string& sub = words[0];
    if (sub == "list")
        return tagList(rest);
    if (sub == "show")
        return tagShow(rest);
    if (sub == "set")
        return tagSet(rest);
    if (sub == "edit")
        return tagEdit(rest);
    throw UsageError{"unknown tag subcommand " + sub};
}

} // namespace calvane::cli
