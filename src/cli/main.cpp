// calvane-cli: the editor's bin, definition and link operations from the command line.

#include "CliArgs.h"
#include "Commands.h"
#include "HexCommands.h"

#include <clocale>
#include <iostream>
#include <map>

namespace {

// The help text, kept as a raw string so its layout prints exactly as written. It goes to standard
// output for --help, -h or help (exit kExitOk), and to standard error when there are no arguments
// or the command is unknown (exit kExitUsage). Every command word it names has an entry in the
// commands map in main, and every entry is named here; a command added to one needs adding to the
// other, or it is either undocumented or reported as unknown. The text ends with a newline, so it
// can be written straight after other output.
constexpr const char* kUsage =
    R"(usage: calvane-cli COMMAND [ARGUMENTS]

Bins
  identify BIN                          print the strategy name, or "Not Found"
  layout BIN                            print the bank layout as "key: value" lines
  image BIN -o OUT [--byte-order 0|1]   write the image as the editor holds it after loading
  burn BIN --tunes DIR                  write the burner images of BIN into DIR, print their paths
  swap FILE                             swap the bytes of every word into FILE_swap
  checksum BIN [--rule R] [--fix -o OUT]
                                        print the EEC checksum as rule, range, correction
                                        (image offset of the word) and state lines; --fix
                                        writes BIN with the word corrected to OUT, in BIN's own
                                        layout. R names the rule of a bin whose sum is no
                                        longer 0: eec-iv:9FFF (BFFF, DFFF, FFFF), eec-v or
                                        eec-v-au

  compare BIN OTHER [--def DEF] [--tag NAME]
                                        compare the images of two bins, loaded alike, through
                                        DEF (default: the definition linked to BIN): one line
                                        per differing tag, NAME CATEGORY CELLS MAXDELTA UNITS
                                        (tab-separated, tree order), then "outside tags: N
                                        bytes in M ranges" and the ranges (ADDR-ADDR), then
                                        "N tags differ"; "note: " lines first when strategies
                                        or image lengths differ. --tag prints NAME's grid with
                                        each differing cell as THIS -> OTHER

Definitions
  def show DEF                          print every row, tab-separated, without changing DEF
  def load DEF                          load DEF as the editor does (may rewrite it), print rows
  def import TSV -o DEF                 make a scrambled definition from tab-separated rows
  def import-xdf XDF -o DEF [--report FILE]
                                        make a scrambled definition from an XDF (XML) file;
                                        print what was imported, raw and skipped
  def unscramble DEF -o PLAIN           write the plain container of a scrambled definition
  def scramble FILE                     scramble a plain definition in place

Links (the link list is the editor's: the setting DefinitionFileName, by default eec_def.cfg
in the program folder, CALVANE_HOME or else the current folder; --links names another)
  link list [--links FILE]              print the link rows
  link find BIN [--links FILE]          print the definition linked to BIN, or 0
  link add BIN DEF [--links FILE]       link BIN to DEF

Tags (DEF is read without being changed; OUT gets the changed image)
  tag list BIN DEF                      print name, category and TYPE of every tag, tree order
  tag show BIN DEF NAME                 print the tag's grid, then "units: " and "status: " lines
  tag set BIN DEF NAME ROW COL TEXT -o OUT
                                        type TEXT into grid cell ROW,COL and store the tag
  tag edit BIN DEF NAME OP --sel LEFT,TOP,RIGHT,BOTTOM [--amount A] -o OUT
                                        OP: add, sub, addpct, subpct, fill, smooth-across,
                                        smooth-down; grid coordinates; amount 2 by default

Hex editor
  hex search FILE TEXT [--word]         offsets of the rows holding a match, one a line
  hex tip FILE OFFSET [--def DEF]       the tooltip for the byte at OFFSET (hex); DEF read unchanged

Devices (ports COM1, COM2... are the entries of CALVANE_PORTS, else the settings' Ports
group, else /dev/ttyUSB*, ttyACM*, ttyS*; device message lines go to stdout)
  devices                               search every port, print NAME PORT per device found
  emu enable BIN                        load BIN into the emulator for real-time editing
  emu load BIN                          load BIN into the emulator found ("Write Calibration Data")
  emu read-bank N -o FILE               read emulator bank N (0-7) into FILE (65,536 bytes)
  emu static-bank eec4|eec5 N BIN       write BIN into static bank N (eec5: N is 0 or 4)
  emu init-bank default|ford|gm|honda   set the bank the emulator starts with
  emu set-static-bank N                 select bank N (0-7) as the read/write bank
  emu disable                           let the emulator go (reports nothing)
  prog read BIN-OUT [--table FILE.xls]  read the chip with the table's READ row into BIN-OUT
  prog write BIN [--table FILE.xls]     write BIN with every WRITE row, then read it back
  prog erase [--table FILE.xls]         erase the banks of the table's ERASE row
                                        (the table: zelt1_config.xls in the program folder)

Settings (both keys; KEY is [main:|device:][SECTION/]NAME, e.g. ReadDelay,
device:Configuration/WriteDelay, device:Ports/COM1)
  settings list                         print every value as KEY<TAB>VALUE
  settings get KEY [--show-secret]      print one value (its default when not stored); the
                                        update password only with --show-secret
  settings set KEY VALUE                store a value

Code analysis (BIN is loaded with the stored byte order; DEF is read unchanged and defaults
to the definition the link list gives BIN, or an empty one)
  pointers BIN                          print the calibration pointer table: its offset, then
                                        per register the pointer, its base and image offset
  report NAME BIN [--def DEF] [--other BIN2] [--input FILE] [--folder DIR]
                                        write a report where the editor writes it, print its
                                        path. NAME:
                                        asm-eecv        ASM trends, EEC-V (BIN's name + .TXT)
                                        asm-eeciv       ASM trends, EEC-IV (asm.txt)
                                        reg00-cmpb      REG_00 CMPB loads (asm.txt)
                                        add45           0x45 loads (BIN + _add45)
                                        port-def        port DEF to BIN2 (--other): asm.txt
                                                        beside BIN, and the ported rows as
                                                        auto_gen.def here, scrambled (the
                                                        editor shows them unsaved instead)
                                        loom            annotate --input LISTING (+ _lst)
                                        jump            jump table directives (jump.txt)
                                        switch          "_sw" lines of --input TEXT
                                                        (switch.txt)
                                        like-processors bins of BIN's processor ID in
                                                        --folder, else BIN's (idlocate.txt)
                                        inj             injector slopes (inj.txt)
                                        maf             MAF transfer function (maf.txt)
                                        maf-dump        the 30 MAF pairs of the definition's
                                                        maf_transfer_function (maf.txt)
                                        spark, fuel     REG_F8 / REG_F4 references
                                                        (spark.txt, BIN's name + _fuel.txt)
                                        gear, idle      gear.txt, idle.txt
                                        reg-f4, reg-fe  REG_F4 / REG_FE loads (reg_f4.txt,
                                                        reg_fe.txt)
                                        limiters, wot   spdtrq.txt, revs.txt
                                        dlog            A/D channel list (dlog.txt)
                                        byte-compare    bytes that differ in --other BIN2
                                                        (chgs.txt)
                                        txt-f4, txt-f8, txt-fe
                                                        register lines of --input TEXT
                                                        (reg_f4.txt, reg_f8.txt, reg_fe.txt)

Binary explorer (BIN is read as its file holds it)
  explore BIN --addr HEX --rows R --cols C --type TYPE [--type2 Signed|Unsigned]
          [--xbp N] [--ybp N] [--mult M]
                                        print the explorer's view of HEX, tab-separated: the
                                        byte offsets, then per row its address and values.
                                        TYPE: "1 Signed Byte", "1 Unsigned Byte", "2 Signed
                                        Bytes", "2 Unsigned Bytes" (or s8, u8, s16, u16);
                                        an option left out keeps the window's default
  explore auto-def BIN OTHER [--links FILE]
                                        find each tag of BIN's linked definition in OTHER:
                                        write OTHER's name + .TXT and auto_gen.def beside
                                        the definition, print both paths (the link list is
                                        the settings' DefinitionFileName unless --links)

Datalogging (the OBD-II cable is searched for on COM1 to COM16 unless --port names one)
  log --pids FILE.pid [--port COMn] [--samples N] [--out FILE.log|FILE.csv]
                                        log every named row of the PID list from the cable:
                                        print the cable's status, then one line per sample
                                        (seconds since the start, then the values), until N
                                        samples or Ctrl+C; --out keeps the log as a workbook
                                        (.log, sheet LOG) or as CSV (time column first)

MAF transfer function
  fit --degree D                        fit a polynomial of degree D (0-10) to the "x y" lines
                                        on standard input by least squares; print c0 = ... to
                                        cD = ... (17 significant digits), then the formula
  maf show BIN [--def DEF]              print the 30 rows of BIN's MAF table as the MAF editor
                                        shows them: offset, volts, kg/hr, raw x, raw y
                                        (tab-separated); with DEF at its maf_transfer_function
                                        address and scales, else where BIN's signature puts it
                                        in the units of .MAF files (4096 a volt, 3.1496427 a
                                        kg/hr); "no MAF table found" when nothing is known
  maf convert IN OUT                    convert between .maf and .eec by extension (IN may
                                        also be a MAF calculator .txt export)
  maf correct BIN --log LOG [--def DEF] [--min-samples N] [--max-step PCT] -o OUT
                                        scale BIN's MAF rows by the mean closed-loop fuel trim
                                        of the warm, steady samples of LOG (a log --out .csv
                                        or .log) near each row's volts; rows with fewer than
                                        N samples (20) keep their flow, no row moves more
                                        than PCT % (15); prints the rows and writes OUT with
                                        the checksum kept

Online update (the server is the setting UpdateServer, an ftp://, ftps://, http(s):// or
file:// folder URL, with UpdateUser, UpdatePassword and UpdatePassiveFtp; calvanev3.INF must
carry the signature of the key this build trusts)
  update check [--server URL]           say whether the server has a newer version
  update install [--server URL] [--folder DIR]
                                        fetch, verify and install it into DIR, else the folder
                                        of this program (never CALVANE_HOME); nothing is
                                        replaced unless every file matches the signed control
                                        file; an install a crash stopped halfway is finished or
                                        undone first
  update rollback [--folder DIR]        put back the files the last install replaced, checked
                                        against the sizes and SHA-256 recorded then
  update publish DIR --key PRIVATE.pem --version X.Y
                                        write calvanev3.INF for the files of DIR (sizes,
                                        SHA-256, modes) and calvanev3.INF.sig, its Ed25519
                                        signature with the key

Workbooks (Excel 97-2003 .xls)
  xls dump FILE [--sheet NAME]          print a sheet (the first by default), tab-separated
  xls put FILE --sheet NAME TSV         put tab-separated rows into sheet NAME (replacing the
                                        sheet of that name or inserted first), keep the others

Exit status: 0 success, 1 failure (one line on stderr), 2 wrong usage.
)";

} // namespace

// Dispatches on the first argument word. No words or a help word is handled before the table
// lookup. An unknown word gets the usage text. Any other word runs its handler with the rest of
// the words. A handler's return value becomes the exit status unchanged. Only a UsageError thrown
// by a handler is turned into a usage message and kExitUsage.
int main(int argc, char** argv) {
    using namespace calvane::cli;
    // Pins the C library locale to the standard "C" locale, in which the decimal point is '.' and
    // digits are not grouped. Locale-dependent formatting and parsing done through the C library
    // then behaves the same whatever locale the environment asks for. This matters for commands
    // that print or read decimals, such as fit's coefficients or maf's volts.
    std::setlocale(LC_ALL, "C");
    // argv[0] is the program's own path and is skipped. With argc 1 the range argv + 1 to argv +
    // argc is empty, which the next check handles.
    const Words all(argv + 1, argv + argc);
    // Running with no arguments is treated as a mistake rather than a request for help. The usage
    // therefore goes to standard error with the usage exit code, so scripts can tell it apart from
    // a successful --help.
    if (all.empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    // Help is recognised only as the first word. "calvane-cli def --help" reaches the def handler
    // with "--help" as an argument, and that handler decides what to do with it.
    if (all[0] == "--help" || all[0] == "-h" || all[0] == "help") {
        std::cout << kUsage;
        return kExitOk;
    }
    // Built once, on the first pass through main, and then only read. Each entry maps a command
    // word to a handler of the same shape: it takes the words after the command and returns the
    // exit status. std::map matching is exact and case-sensitive, so "Identify" or "identify "
    // counts as unknown.
    static const std::map<std::string, int (*)(const Words&)> commands = {
        {"identify", runIdentify}, {"layout", runLayout},   {"image", runImage},
        {"burn", runBurn},         {"swap", runSwap},       {"def", runDef},
        {"link", runLink},         {"hex", runHex},         {"tag", runTag},
        {"devices", runDevices},   {"emu", runEmu},         {"settings", runSettings},
        {"xls", runXls},           {"prog", runProg},       {"report", runReport},
        {"pointers", runPointers}, {"update", runUpdate},   {"explore", runExplore},
        {"log", runLog},           {"fit", runFit},         {"maf", runMaf},
        {"checksum", runChecksum}, {"compare", runCompare},
    };
    // For example, "calvane-cli layout x.bin" finds runLayout here, while "calvane-cli layouts
    // x.bin" finds nothing and falls into the unknown-command branch.
    const auto command = commands.find(all[0]);
    if (command == commands.end()) {
        // The unknown word is echoed, followed by a blank line and the full usage, all on standard
        // error, so the user sees at once which commands exist.
        std::cerr << "calvane-cli: unknown command " << all[0] << "\n\n" << kUsage;
        return kExitUsage;
    }
    // Only UsageError is caught here. A handler reports ordinary failures through its return
    // value, which main passes on unchanged as the exit status.
    try {
        // The handler gets the words after the command name. For example, "calvane-cli xls dump
        // book.xls --sheet Data" calls runXls with {"dump", "book.xls", "--sheet", "Data"}. runXls
        // then builds its CliArgs from {"book.xls", "--sheet", "Data"} for dumpSheet.
        return command->second(Words(all.begin() + 1, all.end()));
    } catch (const UsageError& error) {
        // The message names the command word and the handler's reason, for example "calvane-cli
        // xls: unknown xls subcommand foo". A pointer to --help follows instead of the full usage
        // text, which is printed only when the command word itself is unknown.
        std::cerr << "calvane-cli " << all[0] << ": " << error.message
                  << "\n(see calvane-cli --help)\n";
        // Wrong arguments to a known command give the same exit code as an unknown command or no
        // arguments, matching the "2 wrong usage" line at the end of the usage text.
        return kExitUsage;
    }
}
