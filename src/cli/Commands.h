/*
 * Declares one entry point per command. Each takes the words that follow the command's name and
 * returns the process exit status, so the caller only has to strip the name and pass the result
 * on. A failure comes back as a status, or, where a command throws UsageError, as an exception.
 */
#pragma once

#include <string>
#include <vector>

namespace calvane::cli {

using Words = std::vector<std::string>;

// Each command gets the words after its name and returns the exit status.
int runIdentify(const Words& words);
int runLayout(const Words& words);
int runImage(const Words& words);
int runBurn(const Words& words);
int runSwap(const Words& words);
int runDef(const Words& words);
int runLink(const Words& words);
int runTag(const Words& words);
int runDevices(const Words& words);
int runEmu(const Words& words);
int runSettings(const Words& words);
int runXls(const Words& words);
int runProg(const Words& words);
int runReport(const Words& words);
int runPointers(const Words& words);
int runUpdate(const Words& words);
int runFit(const Words& words);
int runMaf(const Words& words);
int runLog(const Words& words);
int runExplore(const Words& words);
int runChecksum(const Words& words);
int runCompare(const Words& words);

} // namespace calvane::cli
