// The emulator's command frames, the image bank type, the slot-to-bank map, the load plan and
// the menu rule: pure functions, no link.

#include "devices/EmulatorFrames.h"
#include "image/BinImage.h"

#include "support/SyntheticBin.h"

#include <gtest/gtest.h>

#include <optional>

namespace calvane {
namespace {

// Builds an image from bytes in memory under a fixed path, with the Ford byte order.
BinImage imageOf(const Bytes& file) {
    return BinImage::fromFileBytes(file, "/nowhere/car.bin", kByteOrderFord);
}

// Each frame ends with the low byte of the sum of the bytes before it. For example, 0x42 + 0x52 +
// 0x52 = 0xE6, and 0x52 + 0x00 + 0x20 + 0x00 = 0x72.
TEST(EmulatorFrames, CommandFramesEndWithTheirChecksum) {
    EXPECT_EQ(queryRwBankFrame(), (Bytes{0x42, 0x52, 0x52, 0xE6}));
    EXPECT_EQ(queryPersistentBankFrame(), (Bytes{0x42, 0x45, 0x53, 0xDA}));
    // The bank number goes into the sum as well: 0x42 + 0x52 + 0x04 = 0x98.
    EXPECT_EQ(selectRwBankFrame(4), (Bytes{0x42, 0x52, 0x04, 0x98}));
    EXPECT_EQ(setPersistentBankFrame(8), (Bytes{0x42, 0x53, 0x08, 0x9D}));
    // The address is sent high byte first, so 0x2000 goes out as 0x20, 0x00 after the command and
    // count bytes.
    EXPECT_EQ(readBlockFrame(0x2000), (Bytes{0x52, 0x00, 0x20, 0x00, 0x72}));
    EXPECT_EQ(readBlockFrame(0xFF00), (Bytes{0x52, 0x00, 0xFF, 0x00, 0x51}));
    const Bytes one = {0x5A};
    // A one-byte write: 0x57 + 0x01 + 0x20 + 0x10 + 0x5A = 0xE2.
    EXPECT_EQ(writeFrame(0x2010, one), (Bytes{0x57, 0x01, 0x20, 0x10, 0x5A, 0xE2}));

    // A whole block: the count 256 goes out as 0.
    const Bytes block(256, 0x02);
    const Bytes frame = writeFrame(0x3100, block);
    // 4 header bytes, 256 data bytes and 1 checksum byte make 261.
    ASSERT_EQ(frame.size(), 261u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0x57, 0x00, 0x31, 0x00}));
    // The count byte is 0, so it adds nothing to the sum: 0x57 + 0x31 + 256 × 2 = 648, whose low
    // byte is 0x88.
    EXPECT_EQ(frame.back(), static_cast<std::uint8_t>((0x57 + 0x31 + 256 * 2) & 0xFF));
}

TEST(EmulatorFrames, ImageBankTypeFromTheBankSignatures) {
    Bytes noBank1 = test::twoBankSlotFile();
    // Zeroes four bytes at 0x0E000 of a two-bank file. As the expected type 1 shows, the file then
    // no longer counts as two banks.
    test::putBytes(noBank1, 0x0E000, {0x00, 0x00, 0x00, 0x00});
    const struct {
        const char* name;
        Bytes file;
        int type;
    } cases[] = {
        {"four banks", test::fourBankSlotFile(), 4},
        {"two banks", test::twoBankSlotFile(), 2},
        {"one 56 KB bank", test::makeFile(0xE000), 1},
        {"two-bank file without bank 1", noBank1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageBankType(imageOf(c.file)), c.type) << c.name;
}

// Each 0xE000-byte slot of the image maps onto addresses 0x2000–0xFFFF of one read/write bank. The
// third field is the slot's first offset. For type 4, slots 0–3 go to banks 6, 5, 4 and 7, so
// 0x1C010 is bank 4 at 0x2010. Offsets past the last slot, and type 3, map to nothing.
TEST(EmulatorFrames, SlotToBankMap) {
    using A = std::optional<EmulatorAddress>;
    const struct {
        int type;
        std::uint32_t offset;
        A want;
    } cases[] = {
        {4, 0x00000, EmulatorAddress{6, 0x2000, 0x00000}},
        {4, 0x0DFFF, EmulatorAddress{6, 0xFFFF, 0x00000}},
        {4, 0x0E000, EmulatorAddress{5, 0x2000, 0x0E000}},
        {4, 0x1C010, EmulatorAddress{4, 0x2010, 0x1C000}},
        {4, 0x2A000, EmulatorAddress{7, 0x2000, 0x2A000}},
        {4, 0x37FFF, EmulatorAddress{7, 0xFFFF, 0x2A000}},
        {4, 0x38000, std::nullopt},
        {2, 0x0DFFF, EmulatorAddress{6, 0xFFFF, 0x00000}},
        {2, 0x0E000, EmulatorAddress{5, 0x2000, 0x0E000}},
        {2, 0x1C005, EmulatorAddress{5, 0x2005, 0x1C000}},
        {1, 0x00100, EmulatorAddress{7, 0x2100, 0x00000}},
        {1, 0x0E100, EmulatorAddress{7, 0x2100, 0x0E000}},
        {1, 0x40000, std::nullopt},
        {3, 0x00000, std::nullopt},
    };
    // Each case is checked alone; the hex stream manipulator only formats the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(emulatorAddressFor(c.offset, c.type), c.want)
            << "type " << c.type << " offset " << std::hex << c.offset;
}

TEST(EmulatorFrames, LoadPlanPutsEngineBanksInTheirReadWriteBanks) {
    // Each entry is the read/write bank, the bank the messages name, and the image offset loaded
    // into it. A one-bank image puts its single slot into bank 7.
    EXPECT_EQ(loadPlan(imageOf(test::fourBankSlotFile()), 4),
              (std::vector<BankLoad>{
                  {4, 0, 0x1C000}, {5, 1, 0x0E000}, {6, 8, 0x00000}, {7, 9, 0x2A000}}));
    EXPECT_EQ(loadPlan(imageOf(test::twoBankSlotFile()), 2),
              (std::vector<BankLoad>{{5, 1, 0x0E000}, {6, 8, 0x00000}}));
    EXPECT_EQ(loadPlan(imageOf(test::makeFile(0xE000)), 1), (std::vector<BankLoad>{{7, 8, 0}}));
    // The read/write bank selected once a load ends: 5 for two or four banks, 7 for one.
    EXPECT_EQ(finalRwBank(4), 5);
    EXPECT_EQ(finalRwBank(2), 5);
    EXPECT_EQ(finalRwBank(1), 7);
}

// Four 64 KB blocks of banks 0, 1, 8, 9 placed by position: bank 0 carries bank 9's vector
// table, as the Australian NGIC9 bins do, so a signature search would take it for bank 9.
TEST(EmulatorFrames, BanksPlacedByPositionLoadFromTheirSlots) {
    // Four identical 64 KB blocks, told apart only by the signatures copied in below, so only
    // where each block sits can place it.
    Bytes file(0x40000, 0x11);
    for (std::size_t block = 0; block < file.size(); block += 0x10000) {
        std::fill_n(file.begin() + static_cast<long>(block), 0x2000, 0xFF);
        const Bytes entry = {0xFF, 0xFA, 0x27, 0xFE};
        std::copy(entry.begin(), entry.end(), file.begin() + static_cast<long>(block + 0x2000));
    }
    std::copy(test::kBank9Sig.begin(), test::kBank9Sig.end(), file.begin() + 0x02000);
    std::copy(test::kBank9Sig.begin(), test::kBank9Sig.end(), file.begin() + 0x32000);
    std::copy(test::kBank1Sig.begin(), test::kBank1Sig.end(), file.begin() + 0x12000);
    const BinImage image = imageOf(file);
    // The banks are still loaded 0, 1, 8, 9 into read/write banks 4–7, each from its own slot.
    ASSERT_TRUE(image.banksPlacedByPosition());
    EXPECT_EQ(ImageBankType(image), 4);
    EXPECT_EQ(
        loadPlan(image, 4),
        (std::vector<BankLoad>{{4, 0, 0x1C000}, {5, 1, 0x0E000}, {6, 8, 0}, {7, 9, 0x2A000}}));
    // Saved by the editor in slot order, the bin loads the same way.
    const auto bytes = image.imageBytes();
    // Reloading the image's own bytes gives a file in slot order, which must give the same plan.
    const BinImage saved = imageOf(Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(ImageBankType(saved), 4);
    EXPECT_EQ(loadPlan(saved, 4), loadPlan(image, 4));
}

// Each preparation can only clear an item. Type 1 clears the second item and types 2 and 4 clear
// the first. So 1 then 4 leaves both cleared, while 4, 4, 2 leaves only the second set.
TEST(EmulatorFrames, MenuPreparationOnlyEverDisables) {
    const struct {
        std::vector<int> types; // the bank type at each opening of the menu
        EmulatorMenuState want;
    } cases[] = {
        {{1}, {true, false}},       {{2}, {false, true}},
        {{4}, {false, true}},       {{1, 4}, {false, false}}, // nothing enables an item again
        {{4, 4, 2}, {false, true}},
    };
    for (const auto& c : cases) {
        EmulatorMenuState menu;
        for (int type : c.types)
            PrepareEmulatorMenu(menu, type);
        EXPECT_EQ(menu, c.want) << c.types.size() << " openings, last type " << c.types.back();
    }
}

} // namespace
} // namespace calvane
