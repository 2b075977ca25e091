/*
 * Builds every example, checks each with verifyExample, writes each bin atomically under
 * outDir/bins, and saves one definition per strategy under outDir/definitions. Examples that share
 * a strategy must carry equal definition cells, and the first one's definition is the one saved.
 * Each saved definition is loaded back to confirm it reads unchanged. The returned paths list the
 * bins in build order, then the definitions in strategy order.
 */
#include "Generate.h"

#include "Examples.h"
#include "Verify.h"

#include <map>
#include <system_error>

namespace calvane::examples {

namespace fs = std::filesystem;

namespace {

// Saving scrambles; loading the result back must give the same rows and must not want to
// rewrite the file (no plain layout, no name corrections).
Status checkSavedDefinition(const DefFile& def, const fs::path& path) {
    DefFile loaded;
    Result<DefLoadReport> report = LoadDefFile(loaded, path);
    if (!report)
        return report.status();
    // Any of these flags means a later load would convert or correct the file, so the definition
    // is rejected here.
    if (report->fileMissing || report->convertedToScrambled || report->namesCorrected)
        return Status::failure(path.string() + ": loading it would rewrite it");
    if (!(loaded.cells() == def.cells()))
        return Status::failure(path.string() + ": does not load back as written");
    return Status::success();
}

} // namespace

Result<std::vector<fs::path>> generateExamples(const fs::path& outDir) {
    Result<std::vector<Example>> examples = buildExamples();
    if (!examples)
        return examples.status();

    const fs::path bins = outDir / "bins";
    const fs::path definitions = outDir / "definitions";
    std::error_code ec;
    fs::create_directories(bins, ec);
    fs::create_directories(definitions, ec);
    if (ec)
        return Status::failure(outDir.string() + ": " + ec.message());

    std::vector<fs::path> written;
    // The map sorts by strategy, so the definitions are written in the same order on every run;
    // its pointers aim into *examples, which is not changed while they are in use.
    std::map<std::string, const DefFile*> byStrategy;
    for (const Example& ex : *examples) {
        if (Status s = verifyExample(ex); !s)
            return s;
        const auto [it, added] = byStrategy.emplace(ex.strategy, &ex.definition);
        if (!added && !(it->second->cells() == ex.definition.cells()))
            return Status::failure(ex.strategy + ": two examples want different definitions");

        const fs::path bin = bins / ex.fileName;
        if (Status s = writeFileAtomic(bin, ex.file); !s)
            return s;
        written.push_back(bin);
    }
    for (const auto& [strategy, def] : byStrategy) {
        Result<fs::path> saved = SaveDefFile(*def, definitions / definitionFileName(strategy));
        if (!saved)
            return saved.status();
        if (Status s = checkSavedDefinition(*def, *saved); !s)
            return s;
        written.push_back(*saved);
    }
    return written;
}

} // namespace calvane::examples
