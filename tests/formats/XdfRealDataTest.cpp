// The community definition of the A1C strategy imported and read against the A1C bin, as a
// tuner would check it. Skipped without the shared real images.

#include "support/Imported.h"

#include "image/BinImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace calvane {
namespace {

using namespace calvane::test;

const std::filesystem::path kRealData = CALVANE_REALDATA_DIR;

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string firstLines(const std::string& text, int n) {
    std::size_t from = 0;
    for (int i = 0; i < n; ++i) {
        const auto end = text.find('\n', from);
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return text.substr(0, from);
}

using NamePair = std::pair<std::string, std::string>;

// Every pair of rows whose bytes meet, found afresh from the definition's own cells.
std::set<NamePair> overlappingRows(const DefFile& def) {
    std::set<NamePair> pairs;
    for (int i = 1; i <= def.tagCount(); ++i) {
        const TagDef a = def.readTag(i);
        for (int j = i + 1; j <= def.tagCount(); ++j) {
            const TagDef b = def.readTag(j);
            if (a.addr < b.addr + b.extent() && b.addr < a.addr + a.extent())
                pairs.insert(std::minmax(a.name, b.name));
        }
    }
    return pairs;
}

// The text with the equation of the object titled `title` replaced.
std::string withEquation(std::string text, const std::string& title, const std::string& from,
                         const std::string& to) {
    const auto object = text.find("<title>" + title + "</title>");
    const auto at = text.find("equation=\"" + from + "\"", object);
    EXPECT_NE(object, std::string::npos) << title;
    EXPECT_NE(at, std::string::npos) << from;
    if (object != std::string::npos && at != std::string::npos)
        text.replace(at + 10, from.size(), to);
    return text;
}

class A1CXdf : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kRealData / "A1C.xdf") ||
            !std::filesystem::exists(kRealData / "A1C.bin"))
            GTEST_SKIP() << "no real data at " << kRealData;
        std::ifstream in(kRealData / "A1C.xdf", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        xdfText = s.str();
        auto result = importXdfFile(kRealData / "A1C.xdf");
        ASSERT_TRUE(result.ok()) << result.message();
        imported = std::move(*result);
    }

    std::string xdfText;
    XdfImport imported;
};

TEST_F(A1CXdf, EveryObjectWithAnAddressIsImportedOrListed) {
    const XdfReport& report = imported.report;
    EXPECT_EQ(report.constants, occurrences(xdfText, "<XDFCONSTANT "));
    EXPECT_EQ(report.functions, occurrences(xdfText, "<XDFFUNCTION "));
    EXPECT_EQ(report.tables, occurrences(xdfText, "<XDFTABLE "));
    EXPECT_EQ(report.constants, 169);
    EXPECT_EQ(report.tables, 23);
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_EQ(imported.definition.tagCount(), report.constants + report.functions + report.tables);
    // The five equations with an offset or a second variable, and nothing else, stay raw.
    ASSERT_EQ(report.raw.size(), 5u);
    for (const XdfRawRow& raw : report.raw) {
        EXPECT_TRUE(raw.name.ends_with("_raw")) << raw.name;
        EXPECT_TRUE(raw.equation.find('+') != std::string::npos ||
                    raw.equation.find('Z') != std::string::npos)
            << raw.equation;
    }
}

TEST_F(A1CXdf, TheBinShowsValuesATunerRecognises) {
    const auto bin = BinImage::load(kRealData / "A1C.bin", kByteOrderFord);
    ASSERT_TRUE(bin.ok()) << bin.message();
    const auto image = bin->imageBytes();
    const DefFile& def = imported.definition;
    // NLMT at CPU 0x8868: 55F0 / 4.
    EXPECT_EQ(gridText(image, def, "fuel_nlmt_rev_limiter"), "5500\n");
    // VSLIM at CPU 0x886C: C8 / 2.
    EXPECT_EQ(gridText(image, def, "fuel_vslim_vehicle_speed_limiter"), "100\n");
    // AHISL at CPU 0x8822: 2C64 / 582.5333 lb/hr, the injectors' flow.
    EXPECT_EQ(gridText(image, def, "fuel_ahisl_injector_high_slope_k_constant"),
              "19.5078965392895\n");
    // The primary spark table at CPU 0x8F88 in quarter degrees, its columns labelled by the
    // rpm normalizer and its rows by the load normalizer the XDF links.
    const std::string spark =
        gridText(image, def, "spark_primary_spark_table_fn2300a_mbt_spark_fn1120_fn1617");
    EXPECT_EQ(firstLines(spark, 3), "\t704\t896\t1196\t1496\t1796\t2096\t2400\t3008\t3616\t4416\n"
                                    "8.000\t18\t18\t18\t18\t18\t18\t18\t18\t18\t18\n"
                                    "12.000\t31\t27\t32\t37\t37\t37\t38\t40\t43\t43\n");
}

TEST_F(A1CXdf, FN007AndFN008HaveTheFivePointsTheirIndexCountGives) {
    const DefFile& def = imported.definition;
    for (const char* name :
         {"fuel_fn007_y_scaling_am_fn1348", "fuel_fn008_x_scaling_atmr3_fn1348"}) {
        SCOPED_TRACE(name);
        const TagDef tag = def.tagByName(name);
        EXPECT_EQ(tag.rows, 5);
        EXPECT_EQ(tag.cols, 2);
    }
    // A sixth pair of FN007 would be FN008's first, at image 0x87D8.
    EXPECT_EQ(def.tagByName("fuel_fn007_y_scaling_am_fn1348").addr + 5 * 4,
              def.tagByName("fuel_fn008_x_scaling_atmr3_fn1348").addr);
    const std::string report = reportText(imported.report);
    EXPECT_NE(report.find("note: FN007 - Y Scaling AM (FN1348): the x axis has indexcount 5 but "
                          "mmedcolcount 6; 5 points imported\n"),
              std::string::npos)
        << report;
}

TEST_F(A1CXdf, OnlyRowsTheXdfPlacesOnTheSameBytesOverlapAndEachPairIsListed) {
    std::set<NamePair> listed;
    for (const XdfOverlap& overlap : imported.report.overlaps)
        listed.insert(std::minmax(overlap.first, overlap.second));
    EXPECT_EQ(listed.size(), imported.report.overlaps.size());
    EXPECT_EQ(overlappingRows(imported.definition), listed);
    // Two constants on one word, a map listed twice under two titles, and a constant inside
    // the octane bar table: each declared so in the XDF.
    const std::set<NamePair> declared = {
        {"components_a_c_max_dsdrpm_added", "isc_psibrm_ipsibr_correction_max"},
        {"fn095_fmem_map_fault_default_tprel_map", "fn095_fmem_map_fault_default_tprel_mapope"},
        {"isc_idcofs_global_iscdc_offset_2", "spark_fn2225_bdl_retard_octane_bar_fn1150_fn1122"},
    };
    EXPECT_EQ(listed, declared);
}

TEST_F(A1CXdf, ALinearEquationWrittenInAnyShapeScalesTheBinAlike) {
    std::string text = withEquation(xdfText, "NLMT - Rev Limiter", "X / 4", "(X / 8) * 2");
    text = withEquation(text, "AHISL - Injector High Slope (K-Constant)", "X/582.53333333333",
                        "1 * X / 1165.06666666666 * 2");
    auto result = importXdf(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "A1C.xdf");
    ASSERT_TRUE(result.ok()) << result.message();
    const auto bin = BinImage::load(kRealData / "A1C.bin", kByteOrderFord);
    ASSERT_TRUE(bin.ok()) << bin.message();
    const auto image = bin->imageBytes();
    EXPECT_EQ(gridText(image, result->definition, "fuel_nlmt_rev_limiter"), "5500\n");
    EXPECT_EQ(gridText(image, result->definition, "fuel_ahisl_injector_high_slope_k_constant"),
              "19.5078965392895\n");
    EXPECT_EQ(result->report.raw.size(), 5u);
}

} // namespace
} // namespace calvane
