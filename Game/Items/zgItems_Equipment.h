// Equipment: the robot, a wrench, lighter fluid and a lighter.
#pragma once

#include "Items/zgItems_Misc.h"

extern const TzItemRow kRobot01Row, kWrench01Row, kGasoline01Row, kLighter01Row;

// Used, the hero sets the robot down in the world.
class TzII_Robot_01 : public TzTableItem<kRobot01Row> {
 public:
  using TzTableItem::TzTableItem;
  void DoUse() override;
};

class TzII_Wrench_01 : public TzTableItem<kWrench01Row> {
  using TzTableItem::TzTableItem;
};

// Dragged onto a bottle with a rag it makes a cocktail.
class TzII_Gasoline_01 : public TzTableItem<kGasoline01Row> {
 public:
  using TzTableItem::TzTableItem;
  bool CanApplyTo(TzInventoryItem* aItem) override;
  void DoApplyTo(TzInventoryItem* aItem) override;
};

// Dragged onto a cocktail, the hero throws it; used on its own it does nothing.
class TzII_Lighter_01 : public TzTableItem<kLighter01Row> {
 public:
  using TzTableItem::TzTableItem;
  bool CanApplyTo(TzInventoryItem* aItem) override;
  void DoApplyTo(TzInventoryItem* aItem) override;
  void DoUse() override {}
};

void RegisterEquipmentItems();
