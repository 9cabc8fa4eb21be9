/*
 * Turns the player's progress into bytes and back, and keeps it in one save file per name. The
 * byte layout is a version word, health, max health, each damage as a 10-byte extended value, the
 * attribute text, then the three item lists; each text and list is preceded by its count.
 * FromBytes reads into a copy and takes its fields only when every check passes and no byte is
 * left over. Save writes the bytes and only then records the name as LastSector; Load resets the
 * status on a missing file, and resets it with one message on a refused one.
 */
#include "Sector/zgGameStatus.h"

#include <cmath>

#include "Core/zIniFile.h"
#include "Core/zLangUtils.h"
#include "Core/zStreams.h"
#include "Platform/zpFiles.h"
#include "Platform/zpSystem.h"

TzgGameStatus* gGameStatus = nullptr;

namespace {

constexpr char16_t kSection[] = u"GameStatus";
constexpr char16_t kLastSector[] = u"LastSector";
constexpr char16_t kSaveMask[] = u"*.sav";
// Exponent bias of the extended format: a stored exponent of 16383 means a scale of 2^0.
constexpr int kExponentBias = 16383;
// The all-ones exponent marks infinity and NaN; it also caps values too large to encode.
constexpr uint16_t kExponentMax = 0x7FFF;
// An item entry's least size: its name's length and two numbers.
constexpr size_t kEntryFixedSize = 4 + 4 + 4;

// The order here (count, then per item the name length in UTF-16 units, the name, status, count)
// is the order ReadItems expects.
void WriteItems(TzMemoryStream& aOut, const TzgStatusInvItems& aItems) {
  aOut.WriteI32(static_cast<int32_t>(aItems.size()));
  for (const TzgStatusInvItem& item : aItems) {
    aOut.WriteI32(static_cast<int32_t>(item.mInventoryClassName.size()));
    aOut.WriteUtf16(item.mInventoryClassName);
    aOut.WriteF32(item.mStatus);
    aOut.WriteF32(item.mCount);
  }
}

// A UTF-16 length read from the file, checked against what is left of it.
bool ReadText(TzMemoryStream& aIn, TzString& aText) {
  // Four bytes are needed for the length, and a length of n then needs 2n more: n = 10 with 15
  // bytes left is refused.
  if (aIn.Remaining() < 4) return false;
  const int32_t length = aIn.ReadI32();
  if (length < 0 || static_cast<uint64_t>(length) * 2 > aIn.Remaining()) return false;
  aText = aIn.ReadUtf16(static_cast<size_t>(length));
  return true;
}

// Fails on a short stream and on NaN or infinity, so a float value that is not finite never
// reaches the status.
bool ReadFinite(TzMemoryStream& aIn, float& aValue) {
  if (aIn.Remaining() < 4) return false;
  aValue = aIn.ReadF32();
  return std::isfinite(aValue);
}

bool ReadItems(TzMemoryStream& aIn, TzgStatusInvItems& aItems) {
  if (aIn.Remaining() < 4) return false;
  const int32_t count = aIn.ReadI32();
  // A count the rest of the file cannot hold is refused before anything is reserved.
  if (count < 0 || static_cast<uint64_t>(count) * kEntryFixedSize > aIn.Remaining()) return false;
  // A failure further on leaves this list partly filled; FromBytes reads into a copy, so that copy
  // is simply dropped.
  aItems.clear();
  aItems.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TzgStatusInvItem item;
    if (!ReadText(aIn, item.mInventoryClassName) || !ReadFinite(aIn, item.mStatus) || !ReadFinite(aIn, item.mCount))
      return false;
    aItems.push_back(std::move(item));
  }
  return true;
}

}  // namespace

// Encodes by arithmetic: the mantissa goes in bytes 0 to 7, least significant first, and sign plus
// exponent go in bytes 8 and 9. Example: for 1.0, frexp gives 0.5 with exponent 1, so biased = 1 -
// 1 + 16383 = 16383 and the mantissa is 0.5 * 2^64 = 0x8000000000000000.
void ExtendedToBytes(long double aValue, uint8_t* aBytes) {
  uint16_t signAndExponent = std::signbit(aValue) ? 0x8000 : 0;
  uint64_t mantissa = 0;
  const long double magnitude = std::fabs(aValue);
  if (std::isnan(aValue)) {
    signAndExponent |= kExponentMax;
    mantissa = 0xC000000000000000ull;  // the quiet NaN
  } else if (std::isinf(aValue)) {
    signAndExponent |= kExponentMax;
    mantissa = 0x8000000000000000ull;
  } else if (magnitude != 0) {
    int exponent = 0;
    const long double fraction = std::frexp(magnitude, &exponent);  // [0.5, 1) * 2^exponent
    const int biased = exponent - 1 + kExponentBias;
    // A magnitude beyond the format's range is written as infinity, keeping its sign.
    if (biased >= kExponentMax) {
      signAndExponent |= kExponentMax;
      mantissa = 0x8000000000000000ull;
    } else if (biased > 0) {
      signAndExponent |= static_cast<uint16_t>(biased);
      // The fraction lies in [0.5, 1), so scaling it by 2^64 sets the top bit, which is the
      // explicit integer bit.
      mantissa = static_cast<uint64_t>(std::nearbyint(std::ldexp(fraction, 64)));
    } else {
      // Denormal: the value is mantissa * 2^(1 - bias - 63), the integer bit clear.
      mantissa = static_cast<uint64_t>(std::nearbyint(std::ldexp(magnitude, kExponentBias - 1 + 63)));
    }
  }
  for (int i = 0; i < 8; ++i) aBytes[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  aBytes[8] = static_cast<uint8_t>(signAndExponent);
  aBytes[9] = static_cast<uint8_t>(signAndExponent >> 8);
}

// Reverses ExtendedToBytes. Example: exponent 16383 with mantissa 0x8000000000000000 gives 2^63 *
// 2^(16383 - 16383 - 63) = 1.0.
long double ExtendedFromBytes(const uint8_t* aBytes) {
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<uint64_t>(aBytes[i]) << (8 * i);
  const uint16_t signAndExponent = static_cast<uint16_t>(aBytes[8] | (aBytes[9] << 8));
  const bool negative = signAndExponent & 0x8000;
  const int exponent = signAndExponent & kExponentMax;
  long double value;
  if (exponent == kExponentMax) {
    // The shift drops the integer bit, so only a zero fraction means infinity; any other fraction
    // decodes as NaN.
    value = (mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else {
    // Exponent 0 scales like 1 (denormals); the integer bit is taken as stored.
    value = std::ldexp(static_cast<long double>(mantissa), (exponent == 0 ? 1 : exponent) - kExponentBias - 63);
  }
  return negative ? -value : value;
}

TzgGameStatus::TzgGameStatus(const TzString& aSaveDir, TzIniFile& aSettings)
    : fSaveDir(aSaveDir), fSettings(aSettings) {}

// The starting hero: 60 health out of 60, no damages, no attributes and empty item lists.
void TzgGameStatus::Reset() {
  mHeroAttributes.clear();
  mHeroHealth = 60.0f;
  mHeroDamages.fill(0);
  mHeroMaxHealth = 60.0f;
  mItems_Slots.clear();
  mItems_Main.clear();
  mItems_Influence.clear();
}

// Must match FromBytes field for field. The version is written first so that a file of another
// version is refused before any field is read.
std::vector<uint8_t> TzgGameStatus::ToBytes() const {
  TzMemoryStream out;
  out.WriteU16(kVersion);
  out.WriteF32(mHeroHealth);
  out.WriteF32(mHeroMaxHealth);
  for (const long double damage : mHeroDamages) {
    uint8_t bytes[kExtendedSize];
    ExtendedToBytes(damage, bytes);
    out.WriteBuffer(bytes, sizeof bytes);
  }
  out.WriteI32(static_cast<int32_t>(mHeroAttributes.size()));
  out.WriteUtf16(mHeroAttributes);
  WriteItems(out, mItems_Slots);
  WriteItems(out, mItems_Main);
  WriteItems(out, mItems_Influence);
  return std::move(out.Bytes());
}

// Fewer than two bytes cannot even hold the version.
TzgStatusReadResult TzgGameStatus::FromBytes(const uint8_t* aData, size_t aSize) {
  if (aSize < 2) return srDamaged;
  TzMemoryStream in(std::vector<uint8_t>(aData, aData + aSize));
  if (in.ReadU16() != kVersion) return srWrongVersion;
  // Works on a copy, so every early return leaves this object as it was.
  TzgGameStatus read(*this);
  if (!ReadFinite(in, read.mHeroHealth) || !ReadFinite(in, read.mHeroMaxHealth)) return srDamaged;
  for (long double& damage : read.mHeroDamages) {
    if (in.Remaining() < kExtendedSize) return srDamaged;
    uint8_t bytes[kExtendedSize];
    in.ReadBuffer(bytes, sizeof bytes);
    damage = ExtendedFromBytes(bytes);
    if (!std::isfinite(damage)) return srDamaged;
  }
  // Leftover bytes also count as damage: the data must hold exactly one status.
  if (!ReadText(in, read.mHeroAttributes) || !ReadItems(in, read.mItems_Slots) || !ReadItems(in, read.mItems_Main) ||
      !ReadItems(in, read.mItems_Influence) || in.Remaining() != 0)
    return srDamaged;
  mHeroAttributes = std::move(read.mHeroAttributes);
  mHeroHealth = read.mHeroHealth;
  mHeroDamages = read.mHeroDamages;
  mHeroMaxHealth = read.mHeroMaxHealth;
  mItems_Slots = std::move(read.mItems_Slots);
  mItems_Main = std::move(read.mItems_Main);
  mItems_Influence = std::move(read.mItems_Influence);
  return srOk;
}

// The folder is created when needed. An EzError from the folder, the write or the settings becomes
// a message to the player and a false result.
bool TzgGameStatus::Save(const TzString& aFileName) {
  const std::vector<uint8_t> bytes = ToBytes();
  try {
    zpForceDirectories(fSaveDir);
    WriteFileAtomic(FullSaveFileName(aFileName), bytes.data(), bytes.size());
    // Only a complete file may be continued from.
    fSettings.WriteString(kSection, kLastSector, aFileName);
  } catch (const EzError& e) {
    zpShowMessageBox(ResStr(u"Game progress could not be saved!") + u"\r\n" + e.Message());
    return false;
  }
  return true;
}

void TzgGameStatus::Load(const TzString& aFileName) {
  const TzString fileName = FullSaveFileName(aFileName);
  if (!zpFileExists(fileName) && !zpDirExists(fileName)) {
    Reset();
    return;
  }
  TzMemoryStream file;
  const TzgStatusReadResult result =
      file.LoadFromFile(fileName) ? FromBytes(file.Memory(), file.Bytes().size()) : srDamaged;
  if (result == srOk) return;
  Reset();
  const TzString message = result == srWrongVersion ? u"Save file hase older version and cannot be used!"
                                                    : u"Save file is damaged and cannot be used!";
  zpShowMessageBox(ResStr(message) + u"\r\n" + aFileName);
}

// fSaveDir must end with its separator: a folder "Saves\" with the name "0003" gives
// "Saves\0003.sav".
TzString TzgGameStatus::FullSaveFileName(const TzString& aFileName) const { return fSaveDir + aFileName + u".sav"; }

bool TzgGameStatus::HaveSaves() const { return !zpFindFiles(fSaveDir, kSaveMask, false).empty(); }

// LastSector is cleared first, so no save is offered as the last one even when some files cannot
// be deleted.
void TzgGameStatus::DeleteAllSaves() {
  fSettings.WriteString(kSection, kLastSector, TzString());
  // One that cannot go stays; the rest still do.
  for (const TzString& name : zpFindFiles(fSaveDir, kSaveMask, false)) zpDeleteFile(fSaveDir + name);
}

// Empty when nothing has been saved yet or after DeleteAllSaves.
TzString TzgGameStatus::LastSector() const { return fSettings.ReadString(kSection, kLastSector, TzString()); }
