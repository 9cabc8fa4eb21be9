// Odds and ends: bricks, a bottle, a bone, the paper with the code, stones, a book, a rag, a board.
#pragma once

#include "Items/zgInventory.h"

constexpr TzInventoryItemUsageModes kModesThrowDrop = UsageModeBit(uiThrow) | UsageModeBit(uiDrop);
constexpr TzInventoryItemUsageModes kModesUseThrowDrop = UsageModeBit(uiUse) | kModesThrowDrop;
constexpr TzInventoryItemUsageModes kModesDrop = UsageModeBit(uiDrop);

extern const TzItemRow kBrick01Row, kBrick02Row, kBottle01Row, kBone01Row, kPaper01Row, kStone01Row, kStone02Row,
    kBook01Row, kRag01Row, kBoard01Row;

class TzII_Brick_01 : public TzTableItem<kBrick01Row> {
  using TzTableItem::TzTableItem;
};
class TzII_Brick_02 : public TzTableItem<kBrick02Row> {
  using TzTableItem::TzTableItem;
};
class TzII_Bottle_01 : public TzTableItem<kBottle01Row> {
  using TzTableItem::TzTableItem;
};
class TzII_Bone_01 : public TzTableItem<kBone01Row> {
  using TzTableItem::TzTableItem;
};
class TzII_Paper_01 : public TzTableItem<kPaper01Row> {
  using TzTableItem::TzTableItem;
};
class TzII_Stone_01 : public TzTableItem<kStone01Row> {
  using TzTableItem::TzTableItem;
};
class TzII_Stone_02 : public TzTableItem<kStone02Row> {
  using TzTableItem::TzTableItem;
};
class TzII_Book_01 : public TzTableItem<kBook01Row> {
  using TzTableItem::TzTableItem;
};
class TzII_Board_01 : public TzTableItem<kBoard01Row> {
  using TzTableItem::TzTableItem;
};

// Dragged onto a bottle it makes a bottle with a rag.
class TzII_Rag_01 : public TzTableItem<kRag01Row> {
 public:
  using TzTableItem::TzTableItem;
  bool CanApplyTo(TzInventoryItem* aItem) override;
  void DoApplyTo(TzInventoryItem* aItem) override;
};

void RegisterMiscItems();
