// Key names as a US-English Windows keyboard layout reports them, by scan code, and the
// virtual-key to scan-code mapping that picks the name of a virtual key. Fixed data: the
// bindings in the settings file stay the same on every machine and keyboard layout.
#pragma once

#include <cstdint>

#include "../Core/zTypes.h"

// Scan code (without the extended-key bit) of virtual-key code aVirtualKey; 0 for none.
uint8_t zpVirtualKeyToScanCode(uint16_t aVirtualKey);
// Name of the key with scan code aScanCode ("Num 8", "Space", "W"); empty for none.
TzString zpScanCodeName(uint8_t aScanCode);
// Name of virtual-key code aVirtualKey: the name of the key its scan code names. Only the low
// byte counts, as in the search below, so a code found by a name saves back under that name.
TzString zpKeyName(uint16_t aVirtualKey);
// The key code of a name: the values 8 … 597 are tried in order, each by the name of its low
// byte, without regard to letter case; the first match wins, 0 when none matches. Keys with
// equal names map to the first code ("Shift" gives the generic Shift key, "Num 8" the Up
// arrow). An empty name is no key and gives 0.
uint16_t zpKeyCodeOfName(const TzString& aName);
