// Medicines: used, one unit acts on the hero for ten seconds, healing damages and health.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "Items/zgItems_Misc.h"

// What a medicine does per second while it acts.
struct TzMedicineEffect {
  std::vector<std::pair<TzDamageType, float>> Damages;  // damage change per second
  float Health;                                         // health change per second
  bool HealAlways;  // else only while one of those damages is still above 0
  std::vector<const char16_t*> Sounds;  // played in order when used
};

class TzMedicine : public TzInventoryItem {
 public:
  using TzInventoryItem::TzInventoryItem;
  void Initialize() override;
  void DoUse() override;
  void AcceptInfluence(float aDeltaTime) override;

 protected:
  virtual const TzMedicineEffect& Effect() const = 0;
};

// A medicine class: its table row and its effect.
template <const TzItemRow& Row, const TzMedicineEffect& Act>
class TzMedicineItem : public TzTableItem<Row, TzMedicine> {
 public:
  using TzTableItem<Row, TzMedicine>::TzTableItem;

 protected:
  const TzMedicineEffect& Effect() const override { return Act; }
};

extern const TzItemRow kMedKit01Row, kBandage01Row, kAntiChemical01Row, kAntibiotics01Row, kAntiRad01Row,
    kRegenGel01Row, kStimulator01Row;
extern const TzMedicineEffect kMedKitEffect, kBandageEffect, kAntiChemicalEffect, kAntibioticsEffect,
    kAntiRadEffect, kRegenGelEffect, kStimulatorEffect;

class TzII_MedKit_01 : public TzMedicineItem<kMedKit01Row, kMedKitEffect> {
  using TzMedicineItem::TzMedicineItem;
};
class TzII_Bandage_01 : public TzMedicineItem<kBandage01Row, kBandageEffect> {
  using TzMedicineItem::TzMedicineItem;
};
class TzII_AntiChemical_01 : public TzMedicineItem<kAntiChemical01Row, kAntiChemicalEffect> {
  using TzMedicineItem::TzMedicineItem;
};
class TzII_Antibiotics_01 : public TzMedicineItem<kAntibiotics01Row, kAntibioticsEffect> {
  using TzMedicineItem::TzMedicineItem;
};
class TzII_AntiRad_01 : public TzMedicineItem<kAntiRad01Row, kAntiRadEffect> {
  using TzMedicineItem::TzMedicineItem;
};
class TzII_RegenGel_01 : public TzMedicineItem<kRegenGel01Row, kRegenGelEffect> {
  using TzMedicineItem::TzMedicineItem;
};
class TzII_Stimulator_01 : public TzMedicineItem<kStimulator01Row, kStimulatorEffect> {
  using TzMedicineItem::TzMedicineItem;
};

void RegisterMedicineItems();
