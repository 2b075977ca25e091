// The calibration finders of the data editor's tag popup: each runs a core finder, writes its
// report where the program writes it and shows it when the report asks for that. The code
// finders read the bin as its file holds it (edits not yet saved are not seen); the A/D
// channel list and Byte Compare read the image as the window holds it.

#include "DataEditorWindow.h"

#include "gui/AppContext.h"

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
#include "util/FileIO.h"

namespace calvane {

namespace {

using namespace analysis;

// QString::toStdString gives UTF-8, so the path reaches std::filesystem as UTF-8 bytes in a narrow
// string.
std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

// A listing is chosen in the bin open dialog; other files are offered too.
constexpr const char* kListingFilter = "EEC Binary Files|*.BIN|All Files|*.*";

} // namespace

// Each entry pairs the popup text with the action's object name and the slot it triggers; the
// whole array goes to addTagPopupItems in one call.
void DataEditorWindow::buildFinderItems() {
    const TagPopupItem items[] = {
        {"Find Injector Slopes", "Find2002InjectorSlopes1",
         &DataEditorWindow::Find2002InjectorSlopes1Click},
        {"Find MAF Transfer Function", "FindMAFTransferFunction1",
         &DataEditorWindow::FindMAFTransferFunction1Click},
        {"Find Spark Data", "FindSparkData1", &DataEditorWindow::FindSparkData1Click},
        {"Find Fuel Data", "FindFuelData1", &DataEditorWindow::FindFuelData1Click},
        {"Find Gear Ratio", "FindGearRatio1", &DataEditorWindow::FindGearRatio1Click},
        {"Find Idle", "FindIdle1", &DataEditorWindow::FindIdle1Click},
        {"Find REG_F4 Loads", "FindREGF4Loads1", &DataEditorWindow::FindREGF4Loads1Click},
        {"Find REG_FE Loads", "FindREGFELoads1", &DataEditorWindow::FindREGFELoads1Click},
        {"Find Torque and Speed Limiters", "FindTorqueandSpeedLimiters1",
         &DataEditorWindow::FindTorqueandSpeedLimiters1Click},
        {"Dump MAF To X, Y Text Output", "DumpMAFToXYTextOutput1",
         &DataEditorWindow::DumpMAFToXYTextOutput1Click},
        {"Byte Compare", "ByteCompare1", &DataEditorWindow::ByteCompare1Click},
        {"Find WOT Shift Points", "FindWOTShiftPoints1",
         &DataEditorWindow::FindWOTShiftPoints1Click},
        // The REG_F4 filter's handler has carried this name from the start.
        {"Find Txt REG_F4", "FindTxtREGFE1", &DataEditorWindow::FindTxtREGFE1Click},
        {"Find Txt REG_F8 (spark)", "FindTxtREGF8spark1",
         &DataEditorWindow::FindTxtREGF8spark1Click},
        {"Find Txt REG_FE (spark?)", "FindTxtREGFEspark1",
         &DataEditorWindow::FindTxtREGFEspark1Click},
        {"Find EECIV DLog Params AD Channel Raw Input", "FindEECIVDLogParamsADChannelRawInput1",
         &DataEditorWindow::FindEECIVDLogParamsADChannelRawInput1Click},
    };
    addTagPopupItems(items);
}

// binAsStored yields nothing when the stored bin cannot be had, and then no finder runs and no
// report is written. Otherwise the finder gets that bin's bytes and path, and the report is
// written with that same bin.
void DataEditorWindow::Find2002InjectorSlopes1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindInjectorSlopes(bin->imageBytes(), bin->binPath()), *bin);
}

void DataEditorWindow::FindMAFTransferFunction1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindMafTransferFunction(bin->imageBytes(), bin->binPath()), *bin);
}

// The tag check comes first, so a definition without the MAF tag stops here before any bin is
// read.
void DataEditorWindow::DumpMAFToXYTextOutput1Click() {
    // Without a maf_transfer_function row there is nothing to dump and no file is written.
    if (!requireTags(QStringLiteral("Dump MAF To X, Y Text Output"), "maf_transfer_function"))
        return;
    const auto bin = binAsStored();
    if (!bin)
        return;
    // The bytes come from the stored file, but the definition is the one the window holds. When
    // the dump yields no report, nothing is written.
    if (const auto report = DumpMafToXyText(bin->imageBytes(), m_document.definition()))
        writeReport(*report, *bin);
}

// Spark and fuel also read the window's definition beside the stored bytes and path.
void DataEditorWindow::FindSparkData1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindSparkData(bin->imageBytes(), bin->binPath(), m_document.definition()),
                    *bin);
}

void DataEditorWindow::FindFuelData1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindFuelData(bin->imageBytes(), bin->binPath(), m_document.definition()), *bin);
}

void DataEditorWindow::FindGearRatio1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindGearRatio(bin->imageBytes(), bin->binPath()), *bin);
}

void DataEditorWindow::FindIdle1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindIdle(bin->imageBytes(), bin->binPath()), *bin);
}

// One core finder serves both load registers; LoadRegister::F4 here and FE in the next handler
// pick which one it reads.
void DataEditorWindow::FindREGF4Loads1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindRegLoads(LoadRegister::F4, bin->imageBytes(), bin->binPath(),
                                 m_document.definition()),
                    *bin);
}

void DataEditorWindow::FindREGFELoads1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindRegLoads(LoadRegister::FE, bin->imageBytes(), bin->binPath(),
                                 m_document.definition()),
                    *bin);
}

// This finder and the WOT one take the stored bytes alone, with no path or definition.
void DataEditorWindow::FindTorqueandSpeedLimiters1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindTorqueAndSpeedLimiters(bin->imageBytes()), *bin);
}

void DataEditorWindow::FindWOTShiftPoints1Click() {
    if (const auto bin = binAsStored())
        writeReport(FindWotShiftPoints(bin->imageBytes()), *bin);
}

// imageReady must hold, since the image is read from m_document directly and that same image is
// passed to writeReport as the bin.
void DataEditorWindow::FindEECIVDLogParamsADChannelRawInput1Click() {
    if (imageReady())
        writeReport(
            FindDlogAdChannels(m_document.image().imageBytes(), m_document.image().binPath()),
            m_document.image());
}

void DataEditorWindow::ByteCompare1Click() {
    if (!imageReady())
        return;
    const QString otherPath = m_context.dialogs.openFile(this, tr("Open the bin to compare with"),
                                                         QStringLiteral("EEC Binary Files|*.BIN"),
                                                         m_context.folder.bins(), QString());
    // An empty path means the dialog was cancelled; then nothing is loaded or written.
    if (otherPath.isEmpty())
        return;
    // The other bin is read with the main byte configuration, the one LoadTree uses. A failed read
    // is shown with its message, and nothing is compared.
    const auto other = BinImage::load(toPath(otherPath), m_context.settings.byteConfigMain());
    if (!other) {
        m_context.dialogs.message(this, tr("Cannot read the bin"),
                                  QString::fromStdString(other.message()));
        return;
    }
    // The filledBytes of both images are compared; the report is written with no bin, unlike the
    // finders above.
    writeReport(ByteCompare(m_document.image().filledBytes(), other->filledBytes(),
                            m_document.definition()));
}

// Runs TxtFilter::RegF4; each Txt handler differs only in the filter it passes.
void DataEditorWindow::FindTxtREGFE1Click() {
    findInListing(TxtFilter::RegF4);
}

void DataEditorWindow::FindTxtREGF8spark1Click() {
    findInListing(TxtFilter::RegF8Spark);
}

void DataEditorWindow::FindTxtREGFEspark1Click() {
    findInListing(TxtFilter::RegFeSpark);
}

// The listing is any file the user picks; its bytes go into the text unchanged, one char per byte,
// with no decoding.
void DataEditorWindow::findInListing(TxtFilter filter) {
    const QString textPath =
        m_context.dialogs.openFile(this, tr("Open a listing"), QString::fromLatin1(kListingFilter),
                                   m_context.folder.bins(), QString());
    // A cancelled dialog still writes the (empty) report and shows it.
    std::string text;
    if (!textPath.isEmpty()) {
        const auto bytes = readFileBytes(toPath(textPath));
        // A file that cannot be read stops here: an error is shown and, unlike a cancelled dialog,
        // no report is written.
        if (!bytes) {
            m_context.dialogs.message(this, tr("Cannot read the listing"),
                                      QString::fromStdString(bytes.message()));
            return;
        }
        text.assign(bytes->begin(), bytes->end());
    }
    // FindTxt gets the filter chosen by the handler and the text, which is empty when the dialog
    // was cancelled.
    writeReport(FindTxt(filter, text));
}

} // namespace calvane
