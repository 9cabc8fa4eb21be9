// Inventories and inventory items: a bag of items under an entity, the item base with its
// counts, status, weight, pictures and usage modes, the class references that re-create items
// by name, and the registry of item classes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <vector>

#include "Core/zTypes.h"
#include "World/zEntity.h"

class TzInventoryItem;
class TzInventory;
class TzStdScene;

enum TzInventoryItemUsageMode : uint8_t { uiUse, uiAltUse, uiThrow, uiDecompsite, uiSplitCount, uiDrop, uiZoom };
constexpr int kUsageModeCount = 7;
using TzInventoryItemUsageModes = uint8_t;  // bit n = mode n

constexpr TzInventoryItemUsageModes UsageModeBit(TzInventoryItemUsageMode aMode) {
  return static_cast<TzInventoryItemUsageModes>(1u << aMode);
}

// The texts of the usage modes, in mode order, through the language table.
TzString UsageModeName(TzInventoryItemUsageMode aMode);

// A class reference to an item class: creates an item of it (constructor, start values,
// Initialize) and tells whether an object is of it exactly or of it or a subclass.
struct TzInventoryItemClass {
  TzInventoryItem* (*Create)(TzObject* aParent) = nullptr;
  bool (*IsInstance)(const TzObject* aObject) = nullptr;
  const std::type_info* Type = nullptr;

  explicit operator bool() const { return Create != nullptr; }
  bool operator==(const TzInventoryItemClass& aOther) const;
  bool IsExactly(const TzObject* aObject) const;
  // The class name, "TzII_Knife_01".
  TzString Name() const;
};

template <class T>
TzInventoryItemClass InventoryItemClass();

// Registers an item class under its class name; a name registered twice keeps the first class.
void RegisterInventoryItemClass(const TzInventoryItemClass& aClass);
template <class T>
void RegisterInventoryItem() {
  RegisterInventoryItemClass(InventoryItemClass<T>());
}
// The class registered under a name (case-insensitive); empty when there is none.
TzInventoryItemClass FindInventoryItemClass(const TzString& aClassName);
std::vector<TzString> InventoryItemClassNames();

using TzDestroyItemEvent = std::function<void(TzInventoryItem* aItem)>;

// An entity's bag of items: its children, in creation order.
class TzInventory : public TzInventoryBase {
 public:
  using TzInventoryBase::TzInventoryBase;

  void AcceptInfluence(float aDeltaTime) override;
  void DropAll() override;

  // A new item of the class at the end; a status below 0 keeps the class's own. Nothing is
  // inserted (one log line) for a count or status that is not finite.
  TzInventoryItem* Insert(const TzInventoryItemClass& aItemClass, float aCount, float aStatus);
  // Adds to the first item of exactly that class and status (any status when aStatus < 0),
  // else inserts.
  TzInventoryItem* Add(const TzInventoryItemClass& aItemClass, float aCount, float aStatus);
  // Marks every item dead; they leave at the owner's next update.
  void Clear();
  // The counts of the items of the class or a subclass add up to at least aCount.
  bool HaveObject(const TzInventoryItemClass& aItemClass, float aCount) const;
  float Weight() const;

  size_t ItemCount() const { return fItems.size(); }
  TzInventoryItem* Item(size_t aIndex) const;
  int32_t IndexOf(const TzInventoryItem* aItem) const;
  // Moves the item at aFrom to the end of the list.
  void MoveToEnd(size_t aFrom);
  void Exchange(size_t aIndex1, size_t aIndex2);

  // Called with an item that is being destroyed, before it leaves the list.
  TzDestroyItemEvent mOnDestroyItem;
};

// The game installs this as the shadow entities' inventory factory.
TzInventoryBase* NewGameInventory(TzObject* aParent);

// What items ask of the character that carries them; the hero answers.
class TzItemCarrier {
 public:
  virtual ~TzItemCarrier() = default;
  virtual void Throw(TzInventoryItem* aItem) = 0;
  virtual void Shoot(TzInventoryItem* aItem) = 0;
  virtual void DoDamage(TzDamageType aDamageType, long double aDamageValue) = 0;
  virtual long double Damage(TzDamageType aDamageType) const = 0;
  // Pocket k, 1 to 4; null when empty.
  virtual TzInventoryItem* Pocket(int32_t aIndex) const = 0;
  virtual void LayOutRobot() = 0;
};

// What items ask of the scene they live in; the sector answers.
class TzItemScene {
 public:
  virtual ~TzItemScene() = default;
  // An item is about to be used in a mode (count and status before the use).
  virtual void ItemUsed(TzInventoryItemUsageMode aMode, const TzInventoryItemClass& aItemClass, float aCount,
                        float aState) = 0;
  virtual void ItemDialog(const TzString& aAvatarName, const TzString& aText, float aDuration) = 0;
  // The hero that throws; null when there is none.
  virtual TzShadowEntity* ItemHero() const = 0;
};

// One row of an item table: what an item class sets in Initialize.
struct TzItemRow {
  const char16_t* Name;
  TzInventoryKind Kind;
  float Weight;
  TzInventoryItemUsageModes Modes;
  TzInventoryItemUsageMode Default;
  float Scale;
  const char16_t* Description;  // lines joined by CR LF
};

class TzInventoryItem : public TzObject {
 public:
  explicit TzInventoryItem(TzObject* aParent);

  virtual void Initialize() {}
  virtual void OnThrowDamageEntity(TzEntity* aEntity, const TzPoint2f& aPoint);
  virtual bool CanApplyTo(TzInventoryItem* aItem);
  virtual void DoApplyTo(TzInventoryItem* aItem);
  virtual TzInventoryItemUsageModes GetUsageModes() const;
  virtual bool CanUseMode(TzInventoryItemUsageMode aMode) const;
  virtual void DoUseMode(TzInventoryItemUsageMode aMode);
  virtual TzEntity* CreateEntity(bool aThrown);
  virtual void AcceptInfluence(float aDeltaTime);
  virtual void DoUse();
  virtual float CountWeight() const;
  virtual void DoThrow();

  void SetDefaultImages();
  // Texts (through the language table), kind, weight, modes, scale and the default pictures.
  void ApplyRow(const TzItemRow& aRow);
  // Uses up fCountToUse units; the item is freed when none are left.
  void RemoveUseCount();
  TzInventoryItem* Split(float aCount);
  TzEntity* DoThrowEntity();
  void DoDrop();
  void DoZoom();
  void ApplyAsInfluence();
  TzString WeightToStr() const;

  const TzInventoryItemClass& ItemClass() const { return fItemClass; }
  TzInventory* Inventory() const;
  // The entity whose inventory holds the item; null in the world or without one.
  TzShadowEntity* Carrier() const;
  TzItemCarrier* CarrierHero() const;
  TzItemScene* ItemScene() const;
  TzStdScene* StdScene() const;

  float Weight() const { return fWeight; }
  float Count() const { return fCount; }
  void SetCount(float aValue) { fCount = aValue; }
  float Status() const { return fStatus; }
  void SetStatus(float aValue) { fStatus = aValue; }
  float CountCanSplit() const { return fCountCanSplit; }
  float CountToUse() const { return fCountToUse; }

  TzInventoryItemUsageMode mDefUsageMode = uiUse;
  TzInventoryItemUsageModes mUsageModes = UsageModeBit(uiUse) | UsageModeBit(uiThrow) | UsageModeBit(uiDrop);
  TzString mName;
  TzString mDescription;
  TzString mImage;
  TzString mEntityColorImage;
  TzString mEntityNormalImage;
  TzString mEntityZoomImage;
  float mEntityScale = 1;
  TzInventoryKind mClass = ikTools;
  bool mShowStatus = false;
  float mThrowAttackForce = 1;

 protected:
  void Unlink() override;
  // Frees the item at once (it leaves its inventory now).
  void FreeItem() { Destroy(); }
  // One item of aResult goes into the carrier's main inventory; one unit of aTarget and one of
  // this item are used up.
  void CombineInto(TzInventoryItem* aTarget, const TzInventoryItemClass& aResult);
  // Plays a sound at the carrier (volume 1, once).
  void PlayAtCarrier(const TzString& aSoundFile) const;

  float fWeight = 1;
  float fCount = 1;
  float fStatus = 1;
  float fCountCanSplit = 1;
  float fCountToUse = 1;

 private:
  template <class T>
  friend TzInventoryItemClass InventoryItemClass();
  TzInventoryItemClass fItemClass;
};

template <class T>
TzInventoryItemClass InventoryItemClass() {
  static_assert(std::is_base_of_v<TzInventoryItem, T>);
  TzInventoryItemClass c;
  c.Create = [](TzObject* aParent) -> TzInventoryItem* {
    T* item = new T(aParent);
    item->fItemClass = InventoryItemClass<T>();
    item->Initialize();
    return item;
  };
  c.IsInstance = &IsInstanceOf<T>;
  c.Type = &typeid(T);
  return c;
}

// An item class whose values are one table row.
template <const TzItemRow& Row, class Base = TzInventoryItem>
class TzTableItem : public Base {
 public:
  using Base::Base;
  void Initialize() override {
    Base::Initialize();
    this->ApplyRow(Row);
  }
};
