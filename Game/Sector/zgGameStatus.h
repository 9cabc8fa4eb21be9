// The player's progress between sectors: the hero's health and damages, his story attributes
// and three item lists, kept in one save file per sector in the save folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/zTypes.h"
#include "World/zEntity.h"

class TzIniFile;

struct TzgStatusInvItem {
  TzString mInventoryClassName;
  float mStatus = 0;
  float mCount = 0;
  bool operator==(const TzgStatusInvItem&) const = default;
};
using TzgStatusInvItems = std::vector<TzgStatusInvItem>;

// The 10-byte x87 extended format (64-bit mantissa with explicit integer bit, 15-bit biased
// exponent, sign), coded by value so the file is the same whatever long double is here.
constexpr size_t kExtendedSize = 10;
void ExtendedToBytes(long double aValue, uint8_t* aBytes);
long double ExtendedFromBytes(const uint8_t* aBytes);

enum TzgStatusReadResult : uint8_t { srOk, srWrongVersion, srDamaged };

class TzgGameStatus {
 public:
  static constexpr uint16_t kVersion = 1;

  // aSaveDir ends with the folder separator; aSettings keeps "LastSector".
  TzgGameStatus(const TzString& aSaveDir, TzIniFile& aSettings);

  void Reset();
  // Files the status under aFileName; "LastSector" names it once the file is complete. On
  // failure the old file stays, the player is told, and false comes back.
  bool Save(const TzString& aFileName);
  // A missing file resets silently; a foreign or damaged one resets with one message.
  void Load(const TzString& aFileName);
  TzString FullSaveFileName(const TzString& aFileName) const;
  // Folders named "*.sav" count too.
  bool HaveSaves() const;
  void DeleteAllSaves();
  TzString LastSector() const;

  // The save file's bytes, and the reverse: on anything but srOk the fields are untouched.
  std::vector<uint8_t> ToBytes() const;
  TzgStatusReadResult FromBytes(const uint8_t* aData, size_t aSize);

  TzString mHeroAttributes;
  float mHeroHealth = 0;
  TzDamages mHeroDamages{};
  float mHeroMaxHealth = 0;
  TzgStatusInvItems mItems_Slots;
  TzgStatusInvItems mItems_Main;
  TzgStatusInvItems mItems_Influence;

 private:
  TzString fSaveDir;
  TzIniFile& fSettings;
};

extern TzgGameStatus* gGameStatus;
