// report NAME BIN ...: the code-analysis reports of the data editor's tag popup, written where
// the editor writes them. pointers BIN: the calibration pointer table of a bin.

#include "CliArgs.h"
#include "CliBin.h"
#include "CliDefinition.h"
#include "CliDevices.h"
#include "CliSettings.h"
#include "Commands.h"

#include "analysis/AnalysisReports.h"
#include "analysis/ByteCompare.h"
#include "analysis/DumpMaf.h"
#include "analysis/FindDlog.h"
#include "analysis/FindFuel.h"
#include "analysis/FindGear.h"
#include "analysis/FindIdle.h"
#include "analysis/FindInjectorSlopes.h"
#include "analysis/FindLimiters.h"
#include "analysis/FindMaf.h"
#include "analysis/FindRegLoads.h"
#include "analysis/FindSpark.h"
#include "analysis/FindTxt.h"
#include "analysis/FindWot.h"
#include "analysis/ReportWarning.h"
#include "defs/DefFile.h"
#include "image/BankLayout.h"
#include "image/BinImage.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <functional>
#include <iostream>
#include <map>

namespace calvane::cli {

namespace {

namespace fs = std::filesystem;
using namespace analysis;

// Every bin the commands read goes through loadBinWarned with the main byte configuration from the
// settings. So a load warning reaches stderr before any report rests on that bin.
Result<BinImage> loadBin(const CliSettings& cli, const fs::path& path) {
    return loadBinWarned(path, cli.settings.byteConfigMain());
}

// The file's bytes are copied into the string unchanged, with no line-ending or encoding
// conversion; a read failure is passed back as the status.
Result<std::string> readText(const fs::path& path) {
    auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.status();
    return std::string(bytes->begin(), bytes->end());
}

// The reinterpret_cast only views the report's characters as bytes, with no copy. They are written
// byte for byte to report.file through writeFileAtomic.
Status writeReport(const Report& report) {
    const auto* text = reinterpret_cast<const std::uint8_t*>(report.text.data());
    return writeFileAtomic(report.file, {text, report.text.size()});
}

// What one report works with.
struct ReportRun {
    // Kept so that a report can read its own options late, such as --folder, through option() or
    // required().
    CliArgs& args;
    const CliSettings& cli;
    fs::path binPath;
    // Loaded once in runReport and moved in here; every report reads the same image.
    BinImage image;
    // Stays an empty DefFile unless the command's readsDefinition is set.
    DefFile def;
    // The files written, printed one a line at the end.
    std::vector<fs::path> written;

    // Returns what imageBytes() of the held image gives, which is the bin content every report
    // function receives.
    ImageBytes bytes() const { return image.imageBytes(); }
    // A report on the bin starts with the bin's load warning, if any.
    Status write(const Report& report) { return writeAsIs(withLoadWarning(report, image)); }
    // A report made from a text file alone says nothing about the bin.
    Status writeAsIs(const Report& report) {
        // A file is recorded only after its write succeeds, so a failed write leaves written as it
        // was and its status stops the command.
        if (const Status status = writeReport(report); !status)
            return status;
        written.push_back(report.file);
        return Status::success();
    }
    // Throws UsageError when the option is absent. runReport has already checked the command's
    // requiredOption, so for that option this only returns the value.
    std::string required(const char* option) const { return args.requireOption(option); }
};

// The other bin is loaded with the same byte configuration and warning as the open one, and its
// absolute path goes to PortDefinition beside the open bin's path.
Status portDefinition(ReportRun& run) {
    const fs::path otherPath = fullPath(run.required("--other"));
    auto other = loadBin(run.cli, otherPath);
    if (!other)
        return other.status();
    const PortedDefinition ported =
        PortDefinition(run.bytes(), run.binPath, other->imageBytes(), otherPath, run.def);
    // The report is written first; if that fails, no definition is saved.
    if (const Status status = run.write(ported.report); !status)
        return status;
    // The editor leaves the ported definition unsaved in a window; here it is written as the
    // window's Save would write it.
    auto saved = SaveDefFile(ported.def, "auto_gen.def");
    if (!saved)
        return saved.status();
    // The path SaveDefFile returns is recorded, so it is printed beside the report's file.
    run.written.push_back(*saved);
    return Status::success();
}

// The listing is read whole from --input and matched against the bin bytes and definition. It goes
// through write, so it carries the bin's load warning.
Status parseLoom(ReportRun& run) {
    const fs::path listingPath = fullPath(run.required("--input"));
    auto listing = readText(listingPath);
    if (!listing)
        return listing.status();
    return run.write(ParseLoomListing(*listing, listingPath, run.bytes(), run.def));
}

// Unlike parseLoom, the --input path is used as given rather than made absolute. The result goes
// through writeAsIs, since it rests on the text alone.
Status switchFromText(ReportRun& run) {
    auto text = readText(run.required("--input"));
    if (!text)
        return text.status();
    return run.writeAsIs(SwitchFromText(*text));
}

Status likeProcessors(ReportRun& run) {
    const auto folder = run.args.option("--folder");
    // Without --folder, the search covers the bin's own folder. binPath came through fullPath, so
    // its parent_path names a folder rather than being empty.
    const fs::path searched = folder ? fullPath(*folder) : run.binPath.parent_path();
    return run.write(
        LikeProcessorsInFolder(run.bytes(), searched, run.cli.settings.byteConfigMain()));
}

// The other bin is loaded as the editor loads the open one, so both are in slot layout; the
// padding of a short file is left out of the compare.
Status byteCompare(ReportRun& run) {
    auto other = loadBin(run.cli, fullPath(run.required("--other")));
    if (!other)
        return other.status();
    return run.write(ByteCompare(run.image.filledBytes(), other->filledBytes(), run.def));
}

// The editor writes nothing when the definition has no maf_transfer_function row; here the
// command says so.
Status dumpMaf(ReportRun& run) {
    const std::optional<Report> dump = DumpMafToXyText(run.bytes(), run.def);
    if (!dump)
        return Status::failure("the definition has no maf_transfer_function row: nothing was "
                               "written");
    return run.write(*dump);
}

// Shared by txt-f4, txt-f8 and txt-fe, which differ only in the TxtFilter passed. No bin content
// is involved, hence writeAsIs.
Status textFilter(ReportRun& run, TxtFilter filter) {
    auto text = readText(run.required("--input"));
    if (!text)
        return text.status();
    return run.writeAsIs(FindTxt(filter, *text));
}

struct ReportCommand {
    // When true, runReport loads --def or the linked definition before running. When false, def
    // stays empty and a --def given on the line is accepted but ignored.
    bool readsDefinition;
    // The option without which the report cannot run, checked before anything is read.
    const char* requiredOption;
    // Called only after the bin and any definition have loaded.
    std::function<Status(ReportRun&)> run;
};

// The table is built once, on the first call, as a function-local static. It is keyed by the first
// positional word, and std::map keeps the names sorted.
const std::map<std::string, ReportCommand>& reportCommands() {
    static const std::map<std::string, ReportCommand> commands = {
        {"asm-eecv",
         {true, nullptr,
          [](ReportRun& run) {
              return run.write(AsmTrendsEecv(run.bytes(), run.binPath, run.def));
          }}},
        {"asm-eeciv",
         {true, nullptr,
          [](ReportRun& run) {
              // AsmTrendsEeciv returns a structure; only its report member is written here.
              return run.write(AsmTrendsEeciv(run.bytes(), run.binPath, run.def).report);
          }}},
        {"reg00-cmpb",
         {true, nullptr,
          [](ReportRun& run) {
              return run.write(Reg00CmpbLoads(run.bytes(), run.binPath, run.def));
          }}},
        {"add45",
         {true, nullptr,
          [](ReportRun& run) { return run.write(Add45Loads(run.bytes(), run.binPath, run.def)); }}},
        {"port-def", {true, "--other", portDefinition}},
        {"loom", {true, "--input", parseLoom}},
        {"jump",
         {false, nullptr, [](ReportRun& run) { return run.write(JumpTableDirList(run.bytes())); }}},
        {"switch", {false, "--input", switchFromText}},
        {"like-processors", {false, nullptr, likeProcessors}},
        {"inj",
         {false, nullptr,
          [](ReportRun& run) { return run.write(FindInjectorSlopes(run.bytes(), run.binPath)); }}},
        {"maf",
         {false, nullptr,
          [](ReportRun& run) {
              return run.write(FindMafTransferFunction(run.bytes(), run.binPath));
          }}},
        {"maf-dump", {true, nullptr, dumpMaf}},
        {"spark",
         {true, nullptr,
          [](ReportRun& run) {
              return run.write(FindSparkData(run.bytes(), run.binPath, run.def));
          }}},
        {"fuel",
         {true, nullptr,
          [](ReportRun& run) {
              return run.write(FindFuelData(run.bytes(), run.binPath, run.def));
          }}},
        {"gear",
         {false, nullptr,
          [](ReportRun& run) { return run.write(FindGearRatio(run.bytes(), run.binPath)); }}},
        {"idle",
         {false, nullptr,
          [](ReportRun& run) { return run.write(FindIdle(run.bytes(), run.binPath)); }}},
        {"reg-f4",
         {true, nullptr,
          [](ReportRun& run) {
              // F4 and FE share FindRegLoads and differ only in the LoadRegister passed.
              return run.write(FindRegLoads(LoadRegister::F4, run.bytes(), run.binPath, run.def));
          }}},
        {"reg-fe",
         {true, nullptr,
          [](ReportRun& run) {
              return run.write(FindRegLoads(LoadRegister::FE, run.bytes(), run.binPath, run.def));
          }}},
        {"limiters",
         {false, nullptr,
          [](ReportRun& run) { return run.write(FindTorqueAndSpeedLimiters(run.bytes())); }}},
        {"wot",
         {false, nullptr,
          [](ReportRun& run) { return run.write(FindWotShiftPoints(run.bytes())); }}},
        {"dlog",
         {false, nullptr,
          [](ReportRun& run) { return run.write(FindDlogAdChannels(run.bytes(), run.binPath)); }}},
        {"byte-compare", {true, "--other", byteCompare}},
        {"txt-f4",
         {false, "--input", [](ReportRun& run) { return textFilter(run, TxtFilter::RegF4); }}},
        {"txt-f8",
         {false, "--input", [](ReportRun& run) { return textFilter(run, TxtFilter::RegF8Spark); }}},
        {"txt-fe",
         {false, "--input", [](ReportRun& run) { return textFilter(run, TxtFilter::RegFeSpark); }}},
    };
    return commands;
}

// The separator goes before every name but the first, since names is empty only then. Map order
// gives "add45, asm-eeciv, asm-eecv, byte-compare, ...".
std::string reportNames() {
    std::string names;
    for (const auto& [name, command] : reportCommands())
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

// The image convention a bin's pointers follow: one EEC-IV bank, or the banks of an EEC-V.
bool oneBank(const BinImage& image) {
    // A length equal to kSlotSize still counts as one bank; one byte more makes it EEC-V.
    return image.imageLength() <= kSlotSize;
}

} // namespace

// The order is fixed: the name is checked, then the required option, then the bin is loaded, then
// the definition, then the report runs. Usage errors therefore come before any file is read.
int runReport(const Words& words) {
    // The four value options are accepted for every report, whether it uses them or not.
    CliArgs args(words, {"--def", "--other", "--input", "--folder"});
    // Exactly two words: the report name and the bin.
    args.expectPositional(2);
    const auto command = reportCommands().find(args.positional()[0]);
    if (command == reportCommands().end())
        throw UsageError{"unknown report " + args.positional()[0] + " (" + reportNames() + ")"};
    // A missing --other or --input throws UsageError here, before the bin is loaded.
    if (const char* option = command->second.requiredOption)
        args.requireOption(option);

    const CliSettings cli;
    const fs::path binPath = fullPath(args.positional()[1]);
    auto image = loadBin(cli, binPath);
    if (!image)
        return fail(image.message());
    // The definition starts empty and is replaced only for commands that read one.
    ReportRun run{args, cli, binPath, std::move(*image), DefFile(), {}};
    if (command->second.readsDefinition) {
        auto def = definitionFor(cli, binPath, args.option("--def"));
        if (!def)
            return fail(def.message());
        run.def = std::move(*def);
    }
    // A failure returns kExitFailure, and files already written stay on disk unprinted. For
    // example, if port-def writes its report and then fails to save the definition, the report
    // remains but nothing is listed.
    if (const Status status = command->second.run(run); !status)
        return fail(status.message());
    // Paths are printed one per line only once the whole report has succeeded.
    for (const fs::path& file : run.written)
        std::cout << file.string() << '\n';
    return kExitOk;
}

int runPointers(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    const CliSettings cli;
    const std::string& path = args.positional()[0];
    // The path is made absolute for loading, but failure messages use the word as typed.
    auto image = loadBin(cli, fullPath(path));
    if (!image)
        return fail(image.message());
    const bool eeciv = oneBank(*image);
    // The convention chosen by oneBank decides which table reader runs; nullopt means no table was
    // found.
    const auto pointers =
        eeciv ? eecivPointers(image->imageBytes()) : eecvPointers(image->imageBytes());
    if (!pointers)
        return fail(path + (eeciv ? ": the image is too short for the pointer table at 0x22"
                                  : ": no calibration pointer table: none of 0x60, 0x28060, "
                                    "0xE060, 0x22060 holds 0108"));
    const CalBase base(*pointers);
    // The image offset a pointer names: CPU address - 0x2000 in one bank, + 0xC000 (bank 1
    // in its slot) in an EEC-V image.
    const std::uint32_t slot = eeciv ? 0 : 0xE000;
    std::cout << "convention: " << (eeciv ? "EEC-IV" : "EEC-V") << '\n'
              << "table: " << hexAddr(static_cast<std::uint32_t>(pointers->tableOffset)) << '\n';
    // One line per register, in kCalRegisters order; pointers->words is indexed in the same order.
    // A base of 1234 prints image 0x1234 for EEC-IV and 0xF234 (0x1234 + 0xE000) for EEC-V.
    for (std::size_t k = 0; k < kCalRegisters.size(); ++k) {
        const std::uint16_t entry = *base[kCalRegisters[k]];
        std::cout << strprintf("REG_%02X %04X base %04X image %s\n", kCalRegisters[k],
                               pointers->words[k], entry, hexAddr(entry + slot).c_str());
    }
    return kExitOk;
}

} // namespace calvane::cli
