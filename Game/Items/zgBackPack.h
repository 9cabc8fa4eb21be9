// The hero's slots: four pocket slots in the status panel and the backpack window with twenty
// slots, six filters, the clock, the weight and ten slots for what lies within reach. Slots are
// clicked to use, right-clicked for the modes, and dragged to move, swap, pocket, combine,
// pick up and drop items.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "Items/zgInventory.h"
#include "UI/zUI_SkinControls.h"

class TzBackPack;
class TzHero;
class TzUI_Label;
class TzUI_Window_BackPack;

// Names of the filters, in TzInventoryKind order (the buttons' hints).
extern const std::array<const char16_t*, 6> kFilterNames;

class TzHeroSlot : public TzUI_ToolButton {
 public:
  // The item shown; null shows an empty, disabled slot.
  void SetInventoryItem(TzInventoryItem* aItem);
  TzInventoryItem* InventoryItem() const { return fInventoryItem.Get(); }

  void Click() override;
  void UpdateState() override;
  bool DragBegin(const TzUI_MouseParams& aParams) override;
  void DragMove(const TzPoint2f& aDelta) override;
  void DragEnd(const TzUI_MouseParams& aParams) override;

  void Setup(TzBackPack* aBackPack, int32_t aPocketIndex);
  int32_t PocketIndex() const { return fPocketIndex; }
  int32_t InventoryIndex() const { return fInventoryIndex; }
  void SetInventoryIndex(int32_t aValue) { fInventoryIndex = aValue; }
  TzEntity* Entity() const { return fEntity.Get(); }
  void SetEntity(TzEntity* aEntity) { fEntity = aEntity; }
  bool ExternalSlot() const { return fExternalSlot; }
  TzUI_Label* CountLabel() const { return fCountLabel; }
  TzUI_Label* StatusLabel() const { return fStatusLabel; }

 protected:
  void DoCreate() override;
  void DoBoundsChanged() override;

 private:
  void ShowUsageMenu();
  void DropAt(bool aDrop);
  void DropToGround();
  void MoveItemTo(TzHeroSlot* aTarget);
  TzHeroSlot* TargetUnder() const;

  TzUI_Object* fStoredParent = nullptr;
  TzBackPack* fBackPack = nullptr;
  TzWeakRef<TzInventoryItem> fInventoryItem;
  int32_t fPocketIndex = 0;
  int32_t fInventoryIndex = -1;
  TzWeakRef<TzEntity> fEntity;
  TzUI_Label* fCountLabel = nullptr;
  TzUI_Label* fStatusLabel = nullptr;
  bool fExternalSlot = false;
};

// The slots of a sector and what fills them; the sector owns it.
class TzBackPack {
 public:
  // aScene's hero fills the slots; aUI answers the UI that holds the windows.
  TzBackPack(TzItemScene& aScene, std::function<TzUI_Application*()> aUI) : fScene(aScene), fUI(std::move(aUI)) {}

  // The four pocket slots in the status panel.
  void CreatePocketSlots(TzUI_Object* aPanel);
  // The backpack window, hidden.
  void CreateBackPack();
  // Rebuilds every slot, the weight and the filters' effect from the hero's inventory.
  void UpdateUI_Slots();
  // Shows or hides the window (refreshed before it shows).
  void Toggle();
  bool Visible() const;

  TzHero* Hero() const;
  TzInventory* Main() const;
  TzUI_Application* UI() const { return fUI(); }
  TzUI_Window_BackPack* Window() const { return fWindow; }
  TzHeroSlot* PocketSlot(int32_t aIndex) const { return fPocketSlots[aIndex - 1]; }  // 1 to 4
  TzHeroSlot* BackPackSlot(int32_t aColumn, int32_t aRow) const { return fBackPackSlots[aRow - 1][aColumn - 1]; }
  TzHeroSlot* ExternalSlot(int32_t aColumn, int32_t aRow) const { return fExternalSlots[aRow - 1][aColumn - 1]; }
  TzUI_ToolButton* Filter(TzInventoryKind aKind) const { return fFilters[aKind]; }
  TzUI_Label* WeightLabel() const { return fWeightLabel; }
  TzUI_Label* TimeLabel() const { return fTimeLabel; }

 private:
  void ValidatePockets();

  TzItemScene& fScene;
  std::function<TzUI_Application*()> fUI;
  TzUI_Window_BackPack* fWindow = nullptr;
  std::array<TzUI_ToolButton*, 6> fFilters{};
  TzUI_Label* fTimeLabel = nullptr;
  TzUI_Label* fWeightLabel = nullptr;
  std::array<TzHeroSlot*, 4> fPocketSlots{};
  std::array<std::array<TzHeroSlot*, 5>, 4> fBackPackSlots{};  // [row][column]
  std::array<std::array<TzHeroSlot*, 5>, 2> fExternalSlots{};
};
