#pragma once

#include "BankBuilder.h"
#include "Calibration.h"

#include <cstdint>

namespace calvane::examples {

// The two bank-8 signatures: which one a bank carries decides the layout it is found in.
enum class Bank8Layout { TwoBank, FourBank };

// EEC-IV: the strategy marker and key words at CPU 0x2002 and 0x200A, interrupt vectors,
// then the pointer count, the number of calibration levels and the eight pointers at 0x2022.
void writeEec4Header(BankBuilder& bank, std::uint16_t marker, std::uint16_t key,
                     const CalPointers& pointers);

// EEC-V bank 8: its signature 16 bytes in, and at CPU 0x2060 the bytes 08 01 followed by
// the eight pointers (into bank 1).
void writeBank8Header(BankBuilder& bank, Bank8Layout layout, const CalPointers& pointers);

// Banks 1, 0 and 9 are recognised by the patterns they start with.
void writeBank1Signature(BankBuilder& bank);
void writeBank0Signature(BankBuilder& bank);
void writeBank9Signature(BankBuilder& bank);

// A strategy marker word at cpu and its key word 8 bytes further on.
void writeStrategyWords(BankBuilder& bank, std::uint32_t cpu, std::uint16_t marker,
                        std::uint16_t key);

} // namespace calvane::examples
