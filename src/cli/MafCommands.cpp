// fit and maf: the MAF editor's curve fitting, table reading and file conversion.

#include "CliArgs.h"
#include "CliBin.h"
#include "Commands.h"

#include "datalog/CsvLog.h"
#include "defs/DefFile.h"
#include "editor/ChecksumUpkeep.h"
#include "image/BinImage.h"
#include "maf/MafCorrection.h"
#include "maf/MafCurve.h"
#include "maf/MafFiles.h"
#include "maf/MafImage.h"
#include "maf/MafNumbers.h"
#include "maf/MafOffset.h"
#include "util/FileIO.h"
#include "util/Format.h"
#include "xls/DatalogFiles.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

namespace calvane::cli {

namespace {

using maf::MafTable;

// The fit holds its points in single precision: NaN, an infinity, or a number beyond that
// range (which would become one) cannot be fitted.
bool fitHolds(double value) {
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

// The number read from `from` to `to`, as typed.
std::string typedNumber(const std::string& line, std::size_t from, std::size_t to) {
    const std::size_t first = line.find_first_not_of(" \t", from);
    return line.substr(first, to - first);
}

// "x y" lines; blank lines are skipped, anything else is refused with its line number.
int fitFromInput(const Words& words) {
    CliArgs args(words, {"--degree"});
    args.expectPositional(0);
    maf::TCurveFit fit;
    args.requireOption("--degree");
    fit.SetDegree(static_cast<int>(*args.wholeOption("--degree", 0, maf::TCurveFit::kMaxDegree)));
    std::string line;
    int count = 0;
    for (int number = 1; std::getline(std::cin, line); ++number) {
        std::size_t pos = 0;
        const auto x = maf::readReal(line, pos);
        const std::size_t xEnd = pos;
        const auto y = x ? maf::readReal(line, pos) : std::nullopt;
        const bool rest = line.find_first_not_of(" \t\r", pos) != std::string::npos;
        if (!x && !rest)
            continue;
        if (!x || !y || rest)
            return fail(
                strprintf("standard input, line %d: not an \"x y\" pair of numbers", number));
        if (!fitHolds(*x) || !fitHolds(*y)) {
            const std::string typed =
                fitHolds(*x) ? typedNumber(line, xEnd, pos) : typedNumber(line, 0, xEnd);
            return fail(strprintf("standard input, line %d: %s is not a finite number within "
                                  "single precision (at most 3.4e38 in magnitude)",
                                  number, typed.c_str()));
        }
        if (count == maf::TCurveFit::kMaxPoints)
            return fail(
                strprintf("standard input: more than %d points", maf::TCurveFit::kMaxPoints));
        fit.points()[static_cast<std::size_t>(count++)] = {static_cast<float>(*x),
                                                           static_cast<float>(*y)};
    }
    fit.SetNumberPoints(count);
    if (const Status fitted = fit.CurveFitData(); !fitted)
        return fail("standard input: " + fitted.message() + ": nothing was fitted");
    for (std::size_t i = 0; i < fit.coefficients().size(); ++i)
        std::cout << strprintf("c%zu = %.17g\n", i, fit.coefficients()[i]);
    std::cout << fit.GetFormula() << '\n';
    return kExitOk;
}

void printRows(const MafTable& table) {
    const TextGrid& grid = table.grid();
    for (int row = 1; row <= table.count(); ++row) {
        for (int col = 0; col < maf::kMafColumns; ++col)
            std::cout << (col ? "\t" : "") << grid.cell(row, col);
        std::cout << '\n';
    }
}

// The table as the editor opened from a data editor reads it: at the definition's address
// with its scales; without a definition, where the bin's signature puts it, in the units of
// the MAF files.
int mafShow(const Words& words) {
    CliArgs args(words, {"--def"});
    args.expectPositional(1);
    const std::string& binPath = args.positional()[0];
    maf::AddressBox box;
    maf::MafScales scales;
    Bytes bytes;
    if (const auto defPath = args.option("--def")) {
        const Result<DefFile> def = readDefinitionFile(*defPath);
        if (!def)
            return fail(def.message());
        const int row = lastRowNamed(*def, maf::kMafTagName);
        if (row == 0)
            return fail(*defPath + ": the definition has no maf_transfer_function row");
        box = {true, maf::addressBoxText(def->readTagFields(row).addr)};
        scales = maf::scalesFromDefinition(*def);
        // ADDR is an offset of the image in its slot layout, as the data editor holds it; a
        // file of two or four banks (or a 64 KB chip) keeps its banks elsewhere.
        const Result<BinImage> image = BinImage::load(binPath, kByteOrderFord);
        if (!image)
            return fail(image.message());
        bytes.assign(image->imageBytes().begin(), image->imageBytes().end());
    } else {
        Result<Bytes> file = readFileBytes(binPath);
        if (!file)
            return fail(file.message());
        bytes = std::move(*file);
    }
    const Result<std::size_t> offset = maf::mafOffsetFor(bytes, box);
    if (!offset)
        return fail(binPath + ": " + offset.message());
    if (box.text == maf::kAddrOutOfRange)
        std::cerr << binPath << ": " << maf::kAddrOutOfRange << " (read at offset 0)\n";
    MafTable table;
    const Status read = maf::readTableFromImage(table, bytes, *offset, scales);
    if (!read)
        return fail(binPath + ": " + read.message());
    printRows(table);
    return kExitOk;
}

int mafConvert(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(2);
    const std::string& in = args.positional()[0];
    const std::string& out = args.positional()[1];
    const maf::MafFileKind inKind = maf::fileKindOf(in);
    const maf::MafFileKind outKind = maf::fileKindOf(out);
    if (inKind != maf::MafFileKind::Maf && inKind != maf::MafFileKind::Eec &&
        inKind != maf::MafFileKind::Txt)
        throw UsageError{"IN must be a .maf, .eec or calculator .txt file: " + in};
    if (outKind != maf::MafFileKind::Maf && outKind != maf::MafFileKind::Eec)
        throw UsageError{"OUT must be a .maf or .eec file: " + out};
    MafTable table;
    maf::AddressBox box;
    // A flow or volts that is no number is refused here, where the editor would read 0.
    const Status read = maf::openMafPath(table, in, DefFile(), box, maf::FieldCheck::Refuse);
    if (!read)
        return fail(read.message());
    const Status written = outKind == maf::MafFileKind::Maf ? maf::writeMafFile(out, table)
                                                            : maf::writeEecFile(out, table);
    if (!written)
        return fail(written.message());
    std::cout << table.count() << " rows\n";
    return kExitOk;
}

// A log written by `log --out`: comma-separated values or a log workbook, by extension.
Result<datalog::LogTable> readLog(const std::string& path) {
    if (toLower(path).ends_with(".csv"))
        return datalog::readCsvLogTable(path);
    return xls::readLogTable(path);
}

// Where the table lies in the image and in which units: the definition's address and scales,
// or where the bin's signature puts it in the units of the MAF files.
struct TablePlace {
    std::size_t offset = 0;
    maf::MafScales scales;
};

Result<TablePlace> placeTable(std::span<const std::uint8_t> image,
                              const std::optional<std::string>& defPath) {
    maf::AddressBox box;
    TablePlace place;
    if (defPath) {
        const Result<DefFile> def = readDefinitionFile(*defPath);
        if (!def)
            return def.status();
        const int row = lastRowNamed(*def, maf::kMafTagName);
        if (row == 0)
            return Status::failure(*defPath + ": the definition has no maf_transfer_function row");
        box = {true, maf::addressBoxText(def->readTagFields(row).addr)};
        place.scales = maf::scalesFromDefinition(*def);
    }
    const Result<std::size_t> offset = maf::mafOffsetFor(image, box);
    if (!offset)
        return offset.status();
    if (box.text == maf::kAddrOutOfRange)
        return Status::failure(*defPath + ": the maf_transfer_function address leaves no room "
                                          "for the table in the bin");
    place.offset = *offset;
    return place;
}

// Scales the rows of BIN's table by what the closed-loop trims of a log say, and writes the
// bin with its checksum kept: nothing but the table's flow words and the checksum's
// correction word changes.
int mafCorrect(const Words& words) {
    CliArgs args(words, {"--log", "--def", "--min-samples", "--max-step", "-o"});
    args.expectPositional(1);
    const std::string& binPath = args.positional()[0];
    const std::string logPath = args.requireOption("--log");
    const std::string out = args.requireOption("-o");
    maf::CorrectionOptions options;
    options.minSamples =
        static_cast<double>(args.wholeOption("--min-samples", 1, 1000000000).value_or(20));
    if (const auto step = args.realOption("--max-step")) {
        if (*step <= 0.0 || *step >= 100.0)
            throw UsageError{"--max-step takes a per cent above 0 and below 100"};
        options.maxStepPercent = *step;
    }

    Result<BinImage> image = loadBinWarned(binPath, kByteOrderFord);
    if (!image)
        return fail(image.message());
    ChecksumUpkeep checksum;
    checksum.recognise(*image);
    const Result<TablePlace> place = placeTable(image->imageBytes(), args.option("--def"));
    if (!place)
        return fail(binPath + ": " + place.message());
    const Result<maf::MafCurve> curve =
        maf::MafCurve::fromImage(image->imageBytes(), place->offset, place->scales);
    if (!curve)
        return fail(binPath + ": " + curve.message());

    const Result<datalog::LogTable> log = readLog(logPath);
    if (!log)
        return fail(log.message());
    const Result<std::vector<maf::TrimSample>> samples = maf::trimSamplesFromLog(*log, logPath);
    if (!samples)
        return fail(samples.message());
    const Result<maf::MafCorrection> correction = maf::correctMaf(*curve, *samples, options);
    if (!correction)
        return fail(logPath + ": " + correction.message());

    maf::writeCorrection(*correction, image->working(), place->offset);
    checksum.afterEdit(*image, true);
    if (const Status written = writeFileAtomic(out, image->imageBytes()); !written)
        return fail(written.message());
    std::cout << maf::correctionReport(*correction) << checksum.label(*image) << '\n';
    return kExitOk;
}

} // namespace

int runFit(const Words& words) {
    return fitFromInput(words);
}

int runMaf(const Words& words) {
    if (words.empty())
        throw UsageError{"maf needs show, convert or correct"};
    const Words rest(words.begin() + 1, words.end());
    if (words[0] == "show")
        return mafShow(rest);
    if (words[0] == "convert")
        return mafConvert(rest);
    if (words[0] == "correct")
        return mafCorrect(rest);
    throw UsageError{"unknown maf command " + words[0]};
}

} // namespace calvane::cli
