// The community definition of the A1C strategy imported and read against the A1C bin, as a
// tuner would check it. Skipped without the shared real images.

#include "support/Imported.h"

#include "image/BinImage.h"

#include <gtest/gtest.h>

#include <fstream>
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

} // namespace
} // namespace calvane
