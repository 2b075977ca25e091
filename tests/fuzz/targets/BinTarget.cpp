// Bins as the data editor opens them: bank normalisation, byte order, strategy
// identification, burner images and the Exchange Format.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "image/BankLayout.h"
#include "image/BinImage.h"
#include "image/Strategy.h"

namespace calvane::fuzz {

// Opens the input in both byte orders and checks the arrays, the slack, the word swap, the layout
// code and the Exchange Format round trip, calling violated on each broken property and always
// returning 0.
int fuzzBin(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view kName = "bin";
    const std::span<const std::uint8_t> file(data, size);

    const BinImage ford = BinImage::fromFileBytes(file, "fuzz.bin", kByteOrderFord);
    // Both arrays must be exactly this long: a 10-byte file gives 10 + kImageSlack.
    const std::size_t capacity = size + kImageSlack;
    if (ford.fileLength() != size || ford.working().size() != capacity ||
        ford.asOpened().size() != capacity)
        violated(kName, "both arrays hold the file length plus the slack");
    if (ford.imageLength() > capacity)
        violated(kName, "the image lies inside its arrays");
    if (!sameBytes(ford.imageBytes(),
                   std::span<const std::uint8_t>(ford.asOpened()).first(ford.imageLength())))
        violated(kName, "the as-opened copy is the image as loaded");
    // Only an image no layout rearranged must equal the file byte for byte.
    if (!ford.rearranged() &&
        (ford.imageLength() != size ||
         !sameBytes(std::span<const std::uint8_t>(ford.working()).first(size), file)))
        violated(kName, "a file no layout recognises is the image as read");
    // Starts at the larger of the image length and the file length, so only bytes beyond both must
    // hold kErasedByte.
    for (std::size_t i = std::max<std::size_t>(ford.imageLength(), size); i < capacity; ++i)
        if (ford.working()[i] != kErasedByte)
            violated(kName, "the slack behind the image is erased memory");

    // The other byte order is the same image with every word swapped.
    BinImage gm = BinImage::fromFileBytes(file, "fuzz.bin", kByteOrderGm);
    if (gm.imageLength() != ford.imageLength() || gm.rearranged() != ford.rearranged())
        violated(kName, "byte order does not change the layout");
    // After the swap both arrays, including the slack, must match the Ford ones.
    gm.reverse_bytes();
    if (gm.working() != ford.working() || gm.asOpened() != ford.asOpened())
        violated(kName, "swapping the words back gives the image in the other order");

    (void)IdentifyStrategy(file);
    // IdentifyStrategy and is_wds have their results dropped; only CountBanks is checked against
    // the allowed codes.
    const int banks = CountBanks(file);
    if (banks != 0 && banks != 1 && banks != 2 && banks != 4 && banks != 10)
        violated(kName, "the layout code is one of 0, 1, 2, 4 and 10");
    (void)is_wds(file);
    if (const auto mtv = mtvImage(file); mtv && mtv->empty())
        violated(kName, "a burner image is never empty");
    if (const auto mts = mtsImage(file); mts && banks != 4)
        violated(kName, "only four-bank files have an _mts image");

    // exchangeBytes must keep the length, and applying it twice must give back the file.
    const Bytes swapped = exchangeBytes(file);
    if (swapped.size() != size || !sameBytes(exchangeBytes(swapped), file))
        violated(kName, "the Exchange Format undoes itself");
    return 0;
}

} // namespace calvane::fuzz
