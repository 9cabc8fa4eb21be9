/*
 * Builds and fills the hero's inventory UI. It has four pocket slots on a panel, and a backpack
 * window with six kind filters, time and weight labels, a 4 x 5 grid of backpack slots and a 2 x 5
 * grid of ground slots. TzBackPack::UpdateUI_Slots lays out and refills every slot from the hero's
 * pockets, his main inventory and the inventory entities at his feet; every slot action calls it
 * again afterwards. A TzHeroSlot tells its kind by fPocketIndex: 1 to 4 is a pocket, 0 a backpack
 * cell and -1 a ground slot. DropAt turns a drag into a pickup, a combine, a pocket swap, a
 * reorder or a drop to the ground.
 */
#include "Items/zgBackPack.h"

#include <algorithm>

#include "Actors/zgHero.h"
#include "Core/zLangUtils.h"
#include "Core/zStrings.h"
#include "Items/zgHeroItems.h"
#include "Objects/zgWorldObjects.h"
#include "Platform/zpTime.h"
#include "Theme/zgTheme.h"
#include "UI/zUI_Controls.h"

// These are the hints of the six filter buttons; UpdateUI_Slots matches an item's mClass against
// the button of the same index.
const std::array<const char16_t*, 6> kFilterNames = {u"Инструменты", u"Медикаменты", u"Оружие",
                                                     u"Опастные",    u"Тяжелые",     u"Прочее"};

namespace {

constexpr float kSlotSize = 50;
const TzColor4f kStatusColor{0.8f, 0.8f, 0.8f, 1};
// kNoStatusColor is used for the status label whenever Status() is 0 or less.
const TzColor4f kNoStatusColor{1, 0.5f, 0.5f, 1};
constexpr char16_t kDownFrameImage[] = u"UI:Inventory\\BackPackFrame.png";

// One colour and the same offset are applied to all four sides of the state's draw rect.
void SetStateLook(TzUI_SkinControlState* aState, const TzColor4f& aColor, float aOffset) {
  aState->SetColor(aColor);
  aState->OffsetDrawRect(aOffset, aOffset, aOffset, aOffset);
}

constexpr float kLabelHeight = 16;

TzUI_Label* SlotLabel(TzUI_Object* aSlot) {
  auto* label = TzUI_Object::Create<TzUI_Label>(aSlot);
  label->SetAlignment(taRightJustify);
  label->Font().SetName(u"Tahoma");
  label->Font().SetHeight(10);
  label->Font().SetStyle(1u << fsBold);
  // The labels take no clicks or focus, so clicks on them reach the slot.
  label->RemoveFlags(SetOf16({ofCatchMouseClick, ofCanTakeFocus, ofTabStop}));
  return label;
}

}  // namespace

// ---- TzHeroSlot ----

void TzHeroSlot::DoCreate() {
  TzUI_ToolButton::DoCreate();
  AddFlags(SetOf16({ofCanTakeFocus, ofCanDrag}));
  RemoveFlags(SetOf16({ofUseTheme}));
  // The slot remembers its parent so that DragEnd can put it back after a drag has moved it to the
  // modality.
  fStoredParent = Parent();
  fCountLabel = SlotLabel(this);
  fStatusLabel = SlotLabel(this);
  // DoBoundsChanged is called here once because the labels did not exist when the base DoCreate
  // ran.
  DoBoundsChanged();
  SetOnPopup([this](TzUI_Control*, const TzPoint2f&) { ShowUsageMenu(); });
  SetStateLook(NormalState(), {1, 1, 1, 1}, -10);
  SetStateLook(ActiveState(), {1, 0.8f, 0.5f, 1}, -12);
  SetStateLook(PressedState(), {1, 1, 1, 1}, -12);
  fDownFrame->OffsetDrawRect(-10, -10, -10, -10);
  // Every slot starts empty and disabled.
  SetInventoryItem(nullptr);
}

void TzHeroSlot::DoBoundsChanged() {
  TzUI_ToolButton::DoBoundsChanged();
  // The count sits at the bottom, the status at the top, both reaching past the slot's corner.
  if (fCountLabel) fCountLabel->SetBounds(6, Height() - kLabelHeight + 10, Width(), kLabelHeight);
  if (fStatusLabel) fStatusLabel->SetBounds(6, -10, Width(), kLabelHeight);
}

void TzHeroSlot::Setup(TzBackPack* aBackPack, int32_t aPocketIndex) {
  fBackPack = aBackPack;
  fPocketIndex = aPocketIndex;
  // A negative index marks a ground slot, which Click and MoveItemTo treat as a pickup.
  fExternalSlot = aPocketIndex < 0;
}

void TzHeroSlot::SetInventoryItem(TzInventoryItem* aItem) {
  fInventoryItem = aItem;
  fDownFrame->CreateImage(kDownFrameImage, false);
  if (!aItem) {
    // An empty slot is disabled, so UpdateState never shows its down frame.
    LoadFromFile(TzString());
    SetEnabled(false);
    fCountLabel->SetText(TzString());
    fStatusLabel->SetText(TzString());
    SetHint(TzString());
    return;
  }
  SetHint(u"#" + aItem->mName + u"\r\n" + ResStr(u"Вес") + u": " + aItem->WeightToStr() + u"\r\n" +
          aItem->mDescription);
  LoadFromFile(aItem->mImage);
  SetEnabled(true);
  // A count of exactly 1 shows nothing; 2.5 shows "2.5" and 3 shows "3".
  fCountLabel->SetText(aItem->Count() != 1 ? FormatFloat(u"0.##", aItem->Count()) : TzString());
  fStatusLabel->SetText(aItem->mShowStatus ? FormatFloat(u"0.##", aItem->Status()) : TzString());
  fStatusLabel->SetColor(aItem->Status() > 0 ? kStatusColor : kNoStatusColor);
}

void TzHeroSlot::UpdateState() {
  // The down frame shows while the slot is highlighted: under the mouse, focused, or under a
  // dragged item.
  fDown = Enabled() && (HasState(csMouseOver) || HasFocusWithin());
  // fDown is set before the base UpdateState runs.
  TzUI_ToolButton::UpdateState();
}

void TzHeroSlot::Click() {
  TzUI_ToolButton::Click();
  if (!fBackPack) return;
  TzInventoryItem* item = fInventoryItem.Get();
  if (fExternalSlot) {
    TzEntity* entity = fEntity.Get();
    TzInventory* main = fBackPack->Main();
    // A gone or already picked up entity adds nothing.
    if (item && entity && !entity->Dead() && main) {
      // The ground item is copied into the main inventory by class, count and status, and its
      // entity is removed.
      main->Add(item->ItemClass(), item->Count(), item->Status());
      entity->Die();
    }
    // The slot is cleared in every case, so a second click does nothing until UpdateUI_Slots fills
    // it again.
    fEntity.Reset();
    SetInventoryItem(nullptr);
  } else if (item) {
    // In a pocket or backpack slot, a click uses the item's default usage mode.
    item->DoUseMode(item->mDefUsageMode);
  }
  fBackPack->UpdateUI_Slots();
}

void TzHeroSlot::ShowUsageMenu() {
  TzInventoryItem* item = fInventoryItem.Get();
  // Ground slots have no usage menu.
  if (fExternalSlot || !item || !Application()) return;
  TzUI_Application* ui = Application();
  TzUI_Modality* modality = ui->OpenModality(true, false);
  auto* menu = TzUI_Object::Create<TzUI_PopupMenu>(modality);
  const TzInventoryItemUsageModes modes = item->GetUsageModes();
  // Each menu action holds only a weak reference to the item; if the item is gone before the
  // choice, the action skips it but still refreshes the slots.
  const TzWeakRef<TzInventoryItem> ref(item);
  TzBackPack* backPack = fBackPack;
  for (int m = 0; m < kUsageModeCount; ++m) {
    const auto mode = static_cast<TzInventoryItemUsageMode>(m);
    if (!(modes & UsageModeBit(mode))) continue;
    auto* entry = menu->AddItem(UsageModeName(mode), TzString(), [ref, mode, backPack](void*) {
      if (TzInventoryItem* used = ref.Get()) used->DoUseMode(mode);
      if (backPack) backPack->UpdateUI_Slots();
    }, nullptr);
    // The entry's tag holds the usage mode index.
    entry->SetTag(reinterpret_cast<void*>(static_cast<intptr_t>(m)));
  }
  menu->PopupAtMouse();
  ui->HideHint();
  ui->SetObjectUnderMouse(nullptr);
}

bool TzHeroSlot::DragBegin(const TzUI_MouseParams& aParams) {
  if (!fInventoryItem || !Application()) return false;
  if (!TzUI_ToolButton::DragBegin(aParams)) return false;
  RemoveFlags(SetOf16({ofCatchMouseClick}));
  AddFlags(SetOf16({ofAlwaysOnTop}));
  const TzRect4f rect = GetWindowRect();
  // The slot moves to the current modality with the same window rect, so it can travel over other
  // windows; DragEnd restores fStoredParent.
  SetParent(Application()->CurrentModality());
  SetBounds(rect);
  return true;
}

void TzHeroSlot::DragMove(const TzPoint2f& aDelta) {
  TzUI_ToolButton::DragMove(aDelta);
  // While the slot moves, DropAt(false) only focuses an occupied slot under it.
  DropAt(false);
}

void TzHeroSlot::DragEnd(const TzUI_MouseParams& aParams) {
  TzUI_ToolButton::DragEnd(aParams);
  DropAt(true);
  RemoveFlags(SetOf16({ofAlwaysOnTop}));
  // The slot goes back to its old parent only if that parent is still alive.
  if (fStoredParent && fStoredParent->Alive()) SetParent(fStoredParent);
  AddFlags(SetOf16({ofCatchMouseClick}));
  if (fBackPack) fBackPack->UpdateUI_Slots();
}

TzHeroSlot* TzHeroSlot::TargetUnder() const {
  TzUI_Application* ui = Application();
  TzUI_Modality* modality = ui ? ui->CurrentModality() : nullptr;
  if (!modality) return nullptr;
  const TzRect4f r = GetWindowRect();
  const TzPoint2f centre{(r.Left + r.Right) * 0.5f, (r.Top + r.Bottom) * 0.5f};
  auto* target = dynamic_cast<TzHeroSlot*>(modality->ObjectAtXY(centre, true));
  // The dragged slot's centre is tried first, then the mouse position; the dragged slot itself
  // never counts as a target.
  if (!target || target == this) target = dynamic_cast<TzHeroSlot*>(modality->ObjectAtXY(ui->LastMouseCoords(), true));
  return target == this ? nullptr : target;
}

void TzHeroSlot::DropAt(bool aDrop) {
  TzUI_Application* ui = Application();
  if (!ui || !fBackPack) return;
  TzHeroSlot* target = TargetUnder();
  if (!target) {
    // Outside every window the item goes into the world; over a window nothing happens.
    TzUI_Modality* modality = ui->CurrentModality();
    // A ground slot never drops to the ground; pocket and backpack items drop only when released
    // over no window at all.
    if (aDrop && !fExternalSlot && modality && !modality->ObjectAtXY(ui->LastMouseCoords(), true)) DropToGround();
    return;
  }
  if (aDrop) {
    // Releasing an item on a ground slot drops it to the ground.
    if (target->fPocketIndex < 0)
      DropToGround();
    else
      MoveItemTo(target);
  } else if (target->InventoryItem()) {
    target->SetFocus();
  }
}

void TzHeroSlot::DropToGround() {
  TzHero* hero = fBackPack->Hero();
  // Slot pocket index k maps to hero pocket k - 1, so a dropped pocket item leaves its pocket.
  if (hero && fPocketIndex > 0) hero->SetPocket(fPocketIndex - 1, nullptr);
  if (TzInventoryItem* item = fInventoryItem.Get()) item->DoUseMode(uiDrop);
}

void TzHeroSlot::MoveItemTo(TzHeroSlot* aTarget) {
  TzHero* hero = fBackPack->Hero();
  TzInventory* main = fBackPack->Main();
  TzInventoryItem* item = fInventoryItem.Get();
  if (!hero || !main || !item) return;
  // 1. Picking up: the item is added where Add puts it, and stays there.
  if (fExternalSlot || fEntity) {
    TzEntity* entity = fEntity.Get();
    if (!entity || entity->Dead()) return;
    TzInventoryItem* added = main->Add(item->ItemClass(), item->Count(), item->Status());
    entity->Die();
    fEntity.Reset();
    fInventoryItem = added;
    // Released on pocket slot k, the new item also goes into hero pocket k - 1; on any other slot
    // it stays where Add placed it.
    if (aTarget->fPocketIndex > 0) hero->SetPocket(aTarget->fPocketIndex - 1, added);
    return;
  }
  // 2. Combining.
  TzInventoryItem* targetItem = aTarget->InventoryItem();
  if (targetItem && item->CanApplyTo(targetItem)) {
    item->DoApplyTo(targetItem);
    return;
  }
  const int32_t k = aTarget->fPocketIndex;
  // 3. Into a pocket: two pockets swap.
  if (k > 0) {
    // Dragging pocket slot 2 onto pocket slot 4 puts the item from slot 4 into slot 2. An item
    // from a backpack cell just goes into the pocket, and the pocket's old item stays in the
    // backpack.
    if (fPocketIndex > 0) hero->SetPocket(fPocketIndex - 1, hero->Pocket(k - 1));
    hero->SetPocket(k - 1, item);
    return;
  }
  const int32_t from = main->IndexOf(item);
  // An item that is not in the main inventory is not moved.
  if (from < 0) return;
  // 4. Onto an empty backpack slot: to the end of the list.
  if (aTarget->fInventoryIndex < 0 || !targetItem) {
    // A pocketed item dragged to an empty cell leaves its pocket and goes to the end of the list.
    if (fPocketIndex > 0) hero->SetPocket(fPocketIndex - 1, nullptr);
    main->MoveToEnd(static_cast<size_t>(from));
    return;
  }
  // 5. Onto an occupied one: the two exchange places.
  const int32_t to = main->IndexOf(targetItem);
  if (to < 0) return;
  // When a pocketed item trades places with a backpack item, that backpack item takes over the
  // pocket.
  if (fPocketIndex > 0) hero->SetPocket(fPocketIndex - 1, targetItem);
  main->Exchange(static_cast<size_t>(from), static_cast<size_t>(to));
}

// ---- TzBackPack ----

TzHero* TzBackPack::Hero() const { return dynamic_cast<TzHero*>(fScene.ItemHero()); }

TzInventory* TzBackPack::Main() const { return MainInventory(Hero()); }

void TzBackPack::CreatePocketSlots(TzUI_Object* aPanel) {
  // The four pocket slots get indices 1 to 4.
  for (int32_t k = 1; k <= 4; ++k) {
    fPocketSlots[k - 1] = TzUI_Object::Create<TzHeroSlot>(aPanel);
    fPocketSlots[k - 1]->Setup(this, k);
  }
}

void TzBackPack::CreateBackPack() {
  TzUI_Application* ui = UI();
  auto* window = TzUI_Object::Create<TzUI_Window_BackPack>(ui->CurrentModality());
  window->SetAnchors(SetOf16({akTop, akRight}));
  // The window is placed flush with the right edge, and it is anchored there.
  window->SetLeft(ui->Size().X - window->Width());
  window->SetTop(150);
  window->AddFlags(SetOf16({ofHideOnClose}));
  window->Hide();
  fWindow = window;
  for (int n = 0; n < 6; ++n) {
    auto* filter = TzUI_Object::Create<TzUI_ToolButton>(window);
    filter->LoadFromFile(u"UI:Inventory\\Filters_" + IntToStr(n) + u".png");
    // Filter n sits at y = 71 + 30n, so the sixth filter (n 5) is at 221.
    filter->SetBounds(17, 71 + 30.0f * static_cast<float>(n), 22, 22);
    filter->SetOnClick([this](void* aSender) {
      // The sender is the clicked button: each click toggles its down state and refreshes the
      // grid.
      if (auto* button = dynamic_cast<TzUI_ToolButton*>(static_cast<TzUI_Object*>(aSender)))
        button->SetDown(!button->Down());
      UpdateUI_Slots();
    });
    filter->SetHint(ResStr(kFilterNames[n]));
    SetStateLook(filter->NormalState(), {0.5f, 0.5f, 0.5f, 1}, 0);
    SetStateLook(filter->ActiveState(), {1, 1, 1, 1}, -1);
    SetStateLook(filter->PressedState(), {0.7f, 0.7f, 1, 1}, 1);
    fFilters[n] = filter;
  }
  for (TzUI_Label** label : {&fTimeLabel, &fWeightLabel}) {
    *label = TzUI_Object::Create<TzUI_Label>(window);
    (*label)->SetAlignment(taCenter);
    (*label)->SetVerticalAlignment(taVerticalCenter);
  }
  fTimeLabel->SetBounds(85, 555, 140, 40);
  fWeightLabel->SetBounds(285, 555, 140, 40);
  for (auto& row : fBackPackSlots)
    for (TzHeroSlot*& slot : row) {
      slot = TzUI_Object::Create<TzHeroSlot>(window);
      // Setup gives 0 to backpack cells and -1 to ground slots.
      slot->Setup(this, 0);
    }
  for (auto& row : fExternalSlots)
    for (TzHeroSlot*& slot : row) {
      slot = TzUI_Object::Create<TzHeroSlot>(window);
      slot->Setup(this, -1);
    }
}

bool TzBackPack::Visible() const { return fWindow && fWindow->Visible(); }

void TzBackPack::Toggle() {
  if (!fWindow) return;
  if (fWindow->Visible()) {
    fWindow->Close();
    return;
  }
  // Slots are refreshed before the window shows, never while it is hidden.
  UpdateUI_Slots();
  fWindow->Show(true);
}

void TzBackPack::ValidatePockets() {
  TzHero* hero = Hero();
  TzInventory* main = Main();
  if (!hero) return;
  for (int k = 0; k < 4; ++k) {
    auto* item = dynamic_cast<TzInventoryItem*>(hero->Pocket(k));
    // A pocket is emptied when it holds something that is not an inventory item, or an item no
    // longer in the main inventory. With no main inventory, every occupied pocket is emptied.
    if (hero->Pocket(k) && (!item || !main || main->IndexOf(item) < 0)) hero->SetPocket(k, nullptr);
  }
}

void TzBackPack::UpdateUI_Slots() {
  // Pockets are checked first, so the pocket items read below are all in the main inventory.
  ValidatePockets();
  TzHero* hero = Hero();
  TzInventory* main = Main();
  if (fWeightLabel) fWeightLabel->SetText(FormatFloat(u"0.00 kg", main ? main->Weight() : 0));
  if (fTimeLabel) fTimeLabel->SetText(zpTimeOfDayString(zpUnixTime()));
  bool filtered = false;
  // Any filter that is down turns filtering on; with none down, every kind is shown.
  for (TzUI_ToolButton* f : fFilters) filtered = filtered || (f && f->Down());
  if (TzUI_Modality* modality = UI() ? UI()->CurrentModality() : nullptr) modality->SetFocusedObject(nullptr);
  std::array<TzInventoryItem*, 4> pockets{};
  for (int32_t k = 1; k <= 4; ++k) {
    if (hero) pockets[k - 1] = dynamic_cast<TzInventoryItem*>(hero->Pocket(k - 1));
    if (TzHeroSlot* slot = fPocketSlots[k - 1]) {
      // Pocket slots sit at x 26, 122, 218 and 314.
      slot->SetBounds(96.0f * static_cast<float>(k) - 70, 50, kSlotSize, kSlotSize);
      slot->SetInventoryItem(pockets[k - 1]);
      slot->SetInventoryIndex(-1);
    }
  }
  // The grid skips pocketed items and, with a filter, the kinds not chosen; the walk still
  // runs to the list's end so that every pocket learns its index.
  const int32_t count = main ? static_cast<int32_t>(main->ItemCount()) : 0;
  int32_t i = -1;
  // next shares i with the loop below, so after it returns an item, i is that item's index in the
  // main inventory.
  auto next = [&]() -> TzInventoryItem* {
    while (++i < count) {
      TzInventoryItem* item = main->Item(static_cast<size_t>(i));
      if (!item || item->Dead()) continue;
      bool pocketed = false;
      for (int32_t k = 0; k < 4; ++k)
        if (pockets[k] == item) {
          if (fPocketSlots[k]) fPocketSlots[k]->SetInventoryIndex(i);
          pocketed = true;
        }
      if (pocketed) continue;
      // An item whose class has no filter button is hidden whenever any filter is down.
      if (filtered && !(item->mClass < fFilters.size() && fFilters[item->mClass]->Down())) continue;
      return item;
    }
    return nullptr;
  };
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 5; ++c) {
      TzHeroSlot* slot = fBackPackSlots[r - 1][c - 1];
      if (!slot) continue;
      // Backpack cells sit at x 81 to 381 and y 70 to 295, 75 apart.
      slot->SetBounds(75.0f * static_cast<float>(c) + 6, 75.0f * static_cast<float>(r) - 5, kSlotSize, kSlotSize);
      TzInventoryItem* item = next();
      slot->SetInventoryItem(item);
      slot->SetInventoryIndex(item ? i : -1);
    }
  // The rest of the list is walked, so that pocketed items past the last cell also set their
  // slots' indices.
  while (next()) {
  }
  // Ground slots: the live items within reach, dead or gone entities skipped.
  // Searched here rather than read from the hero's last search, which may have been another.
  std::vector<TzInventoryEntity*> lying;
  if (hero)
    for (const TzWeakRef<TzEntity>& ref : hero->EnumAtFeet(EntityClass<TzInventoryEntity>()))
      if (auto* e = dynamic_cast<TzInventoryEntity*>(ref.Get()); e && !e->Dead() && e->InventoryItem() &&
                                                                 std::find(lying.begin(), lying.end(), e) == lying.end())
        lying.push_back(e);
  size_t j = 0;
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 5; ++c, ++j) {
      TzHeroSlot* slot = fExternalSlots[r - 1][c - 1];
      if (!slot) continue;
      // Ground slots sit in two rows, at y 387 and 462.
      slot->SetBounds(75.0f * static_cast<float>(c) + 6, 75.0f * static_cast<float>(r) + 312, kSlotSize, kSlotSize);
      // Slots beyond the entities found get none; with more than ten entities, only the first ten
      // show.
      slot->SetEntity(j < lying.size() ? lying[j] : nullptr);
      slot->SetInventoryItem(j < lying.size() ? lying[j]->InventoryItem() : nullptr);
    }
}
