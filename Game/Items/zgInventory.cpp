/*
 * Holds the item machinery. A registry maps class names, compared without case, to class
 * references built from each item type's type_info, so items can be re-created by name.
 * TzInventory keeps its items as children and merges, inserts, weighs, ages and drops them; the
 * loops that may destroy items run from the end of the list. Every use of an item goes through
 * DoUseMode, which first reports the use to the scene and stops if the item was destroyed there,
 * then splits, throws, drops or zooms. Counts and statuses are floats, and a count or status that
 * reaches zero or below frees the item at once.
 */
#include "Items/zgInventory.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "Actors/zgHero.h"
#include "Core/zLangUtils.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Objects/zgWorldObjects.h"
#include "Scene/zStdScene.h"
#include "UI/zUI_Controls.h"
#include "World/zEnt_Char.h"

namespace {

using TzItemClassMap = std::map<TzString, TzInventoryItemClass, TzCaseInsensitiveLess>;

// Made by the first registration, freed at program end.
TzItemClassMap& ItemClasses() {
  // A function-local static, so registrations that run from static initializers in other files
  // still find the map built, whatever order those files start in.
  static TzItemClassMap classes;
  return classes;
}

constexpr std::array<const char16_t*, kUsageModeCount> kUsageModeNames = {
    u"Использовать", u"Альтернативо использовать", u"Бросить", u"Разобрать",
    u"Разделить",    u"Выложить",                  u"Приблизить"};

// More pieces than this are not laid out one by one: an edited save must not hang the drop.
constexpr float kMaxDropPieces = 100;

}  // namespace

TzString UsageModeName(TzInventoryItemUsageMode aMode) {
  // Modes past the table give an empty string; the table must stay in enum order.
  return aMode < kUsageModeCount ? ResStr(kUsageModeNames[aMode]) : TzString();
}

// ---- Class references and the registry ----

bool TzInventoryItemClass::operator==(const TzInventoryItemClass& aOther) const {
  // Two empty references are never equal, because both types must be set.
  return Type && aOther.Type && *Type == *aOther.Type;
}

bool TzInventoryItemClass::IsExactly(const TzObject* aObject) const {
  // typeid of the dereferenced object is its dynamic type, so a subclass object does not match;
  // IsInstance is the check that accepts subclasses.
  return Type && aObject && typeid(*aObject) == *Type;
}

TzString TzInventoryItemClass::Name() const {
  if (!Type) return TzString();
  int status = 0;
  // The buffer that __cxa_demangle returns is malloc'd, hence std::free, which also accepts null;
  // if demangling fails, the raw type name is used.
  char* name = abi::__cxa_demangle(Type->name(), nullptr, nullptr, &status);
  const TzString result = FromUtf8(status == 0 && name ? name : Type->name());
  std::free(name);
  return result;
}

void RegisterInventoryItemClass(const TzInventoryItemClass& aClass) {
  // The key is the demangled text from Name(), so lookups must use the class name as it is spelled
  // in code, in any case.
  if (aClass) ItemClasses().emplace(aClass.Name(), aClass);
}

TzInventoryItemClass FindInventoryItemClass(const TzString& aClassName) {
  const auto it = ItemClasses().find(aClassName);
  return it == ItemClasses().end() ? TzInventoryItemClass() : it->second;
}

std::vector<TzString> InventoryItemClassNames() {
  std::vector<TzString> names;
  // Names come in map order, sorted without regard to case.
  for (const auto& [name, itemClass] : ItemClasses()) names.push_back(name);
  return names;
}

// ---- TzInventory ----

TzInventoryBase* NewGameInventory(TzObject* aParent) { return new TzInventory(aParent); }

TzInventoryItem* TzInventory::Item(size_t aIndex) const {
  // An index out of range, or a child that is not an item, gives null.
  return aIndex < fItems.size() ? dynamic_cast<TzInventoryItem*>(fItems[aIndex].get()) : nullptr;
}

int32_t TzInventory::IndexOf(const TzInventoryItem* aItem) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == aItem) return static_cast<int32_t>(i);
  return -1;
}

// The owning pointer is moved out before the erase, so the item survives; for example [A,B,C] with
// aFrom 0 becomes [B,C,A].
void TzInventory::MoveToEnd(size_t aFrom) {
  if (aFrom >= fItems.size()) return;
  std::unique_ptr<TzObject> item = std::move(fItems[aFrom]);
  fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(aFrom));
  fItems.push_back(std::move(item));
}

void TzInventory::Exchange(size_t aIndex1, size_t aIndex2) {
  if (aIndex1 < fItems.size() && aIndex2 < fItems.size()) std::swap(fItems[aIndex1], fItems[aIndex2]);
}

void TzInventory::AcceptInfluence(float aDeltaTime) {
  // From the end: an item that runs out leaves the list at once.
  for (size_t i = fItems.size(); i > 0; --i) {
    // If a step removed more than the current item, an index past the new end is skipped rather
    // than read.
    if (i > fItems.size()) continue;
    TzInventoryItem* item = Item(i - 1);
    if (item && !item->Dead()) item->AcceptInfluence(aDeltaTime);
  }
}

void TzInventory::DropAll() {
  for (size_t i = fItems.size(); i > 0; --i) {
    if (i > fItems.size()) continue;
    TzInventoryItem* item = Item(i - 1);
    // The walk only goes down from i, so the pieces that Split appends during a drop are not
    // visited again.
    if (item && !item->Dead()) item->DoDrop();
  }
}

TzInventoryItem* TzInventory::Insert(const TzInventoryItemClass& aItemClass, float aCount, float aStatus) {
  if (!aItemClass) return nullptr;
  if (!std::isfinite(aCount) || !std::isfinite(aStatus)) {
    LogAdd(u"Inventory item " + aItemClass.Name() + u" not inserted: count " + FloatToStr(aCount) + u", status " +
           FloatToStr(aStatus));
    return nullptr;
  }
  // Create makes the item a child of this inventory and runs Initialize before the count and
  // status are set here.
  TzInventoryItem* item = aItemClass.Create(this);
  item->SetCount(aCount);
  if (aStatus >= 0) item->SetStatus(aStatus);
  return item;
}

TzInventoryItem* TzInventory::Add(const TzInventoryItemClass& aItemClass, float aCount, float aStatus) {
  // Values that are not finite go straight to Insert, which logs and refuses them, so they never
  // join an existing stack.
  if (!std::isfinite(aCount) || !std::isfinite(aStatus)) return Insert(aItemClass, aCount, aStatus);
  for (size_t i = 0; i < fItems.size(); ++i) {
    TzInventoryItem* item = Item(i);
    // Only the exact class receives the units; an item of a subclass is passed over.
    if (!item || item->Dead() || !aItemClass.IsExactly(item)) continue;
    // Statuses are compared by exact float equality, so stacks at 0.5 and 0.49 stay apart; Add
    // with a count of 2 and status -1 onto a stack of 3 of that class leaves that stack at 5.
    if (aStatus < 0 || item->Status() == aStatus) {
      item->SetCount(item->Count() + aCount);
      return item;
    }
  }
  return Insert(aItemClass, aCount, aStatus);
}

void TzInventory::Clear() {
  for (size_t i = fItems.size(); i > 0; --i) fItems[i - 1]->Die();
}

bool TzInventory::HaveObject(const TzInventoryItemClass& aItemClass, float aCount) const {
  if (!aItemClass) return false;
  float total = 0;
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TzInventoryItem* item = Item(i);
    // Unlike Add, subclasses count here and dead items do not; holdings of 2 and 1.5 checked
    // against aCount 3 give true.
    if (item && !item->Dead() && aItemClass.IsInstance(item)) total += item->Count();
  }
  return total >= aCount;
}

float TzInventory::Weight() const {
  float total = 0;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (const TzInventoryItem* item = Item(i); item && !item->Dead()) total += item->CountWeight();
  return total;
}

// ---- TzInventoryItem ----

TzInventoryItem::TzInventoryItem(TzObject* aParent) : TzObject(aParent) {}

void TzInventoryItem::Unlink() {
  // Only items held by a TzInventory that has the hook set call it.
  if (TzInventory* inventory = Inventory(); inventory && inventory->mOnDestroyItem) inventory->mOnDestroyItem(this);
  TzObject::Unlink();
}

TzInventory* TzInventoryItem::Inventory() const { return dynamic_cast<TzInventory*>(fParent); }

TzShadowEntity* TzInventoryItem::Carrier() const {
  // Two levels up: the item's parent is the inventory, and the inventory's parent is the entity.
  return fParent ? dynamic_cast<TzShadowEntity*>(fParent->Parent()) : nullptr;
}

TzItemCarrier* TzInventoryItem::CarrierHero() const {
  TzShadowEntity* carrier = Carrier();
  // A hero answers through his item seam; any other carrier answers only if it implements
  // TzItemCarrier itself, else the result is null.
  if (auto* hero = dynamic_cast<TzHero*>(carrier)) return dynamic_cast<TzItemCarrier*>(&hero->ItemSeam());
  return dynamic_cast<TzItemCarrier*>(carrier);
}

TzItemScene* TzInventoryItem::ItemScene() const { return dynamic_cast<TzItemScene*>(fScene); }

TzStdScene* TzInventoryItem::StdScene() const { return dynamic_cast<TzStdScene*>(fScene); }

void TzInventoryItem::SetDefaultImages() {
  TzString name = fItemClass.Name();
  const TzString upper = UpperCase(name);
  // The prefix is searched for in the upper-case copy and erased at the same place in the
  // original, so TzII_Knife_01 gives Items:Knife_01\Icon.png.
  if (const size_t at = upper.find(u"TZII_"); at != TzString::npos) name.erase(at, 5);
  mImage = u"Items:" + name + u"\\Icon.png";
  mEntityColorImage = u"Items:" + name + u"\\Icon_c.png";
  mEntityNormalImage = u"Items:" + name + u"\\Icon_n.png";
  mEntityZoomImage = u"Items:" + name + u"\\Icon_z.png";
}

void TzInventoryItem::ApplyRow(const TzItemRow& aRow) {
  mName = ResStr(aRow.Name);
  mDescription = ResStr(aRow.Description);
  mClass = aRow.Kind;
  fWeight = aRow.Weight;
  mUsageModes = aRow.Modes;
  mDefUsageMode = aRow.Default;
  mEntityScale = aRow.Scale;
  SetDefaultImages();
}

void TzInventoryItem::OnThrowDamageEntity(TzEntity*, const TzPoint2f&) {}

bool TzInventoryItem::CanApplyTo(TzInventoryItem* aItem) {
  // Merging is offered only with another stack of the exact class; DoApplyTo also requires an
  // equal status and otherwise does nothing.
  return aItem && aItem != this && fItemClass.IsExactly(aItem);
}

void TzInventoryItem::DoApplyTo(TzInventoryItem* aItem) {
  if (!aItem || aItem == this || !fItemClass.IsExactly(aItem) || aItem->Status() != fStatus) return;
  fCount += aItem->Count();
  // The other stack's units are added here and that stack is freed at once, so 3 plus 2 leaves
  // this stack at 5.
  aItem->FreeItem();
}

TzInventoryItemUsageModes TzInventoryItem::GetUsageModes() const {
  // The split mode is added only while the count exceeds the split size: a count of 3 with split
  // size 1 offers it, a count of 1 does not.
  return fCount > fCountCanSplit ? mUsageModes | UsageModeBit(uiSplitCount) : mUsageModes;
}

bool TzInventoryItem::CanUseMode(TzInventoryItemUsageMode aMode) const {
  return aMode < kUsageModeCount && (GetUsageModes() & UsageModeBit(aMode)) != 0;
}

void TzInventoryItem::DoUseMode(TzInventoryItemUsageMode aMode) {
  if (!CanUseMode(aMode)) return;
  // The weak reference is taken before the scene hears of the use, because the scene's handler may
  // destroy this item.
  const TzWeakRef<TzInventoryItem> self(this);
  if (TzItemScene* scene = ItemScene()) scene->ItemUsed(aMode, fItemClass, fCount, fStatus);
  if (!self) return;  // the level took the item away
  switch (aMode) {
    case uiUse:
      DoUse();
      break;
    case uiThrow:
      DoThrow();
      break;
    case uiSplitCount:
      // Splits off exactly one unit, whatever fCountCanSplit is.
      Split(1);
      break;
    case uiDrop:
      // A character carrier drops the item from its put-down animation callback; any other
      // carrier, or none, drops at once.
      if (auto* character = dynamic_cast<TzCharacterEntity*>(Carrier())) {
        // Weak: an item used up or merged away before the put-down frame is not laid out.
        character->mDoInAnimation = [self] {
          if (TzInventoryItem* item = self.Get()) item->DoDrop();
        };
        character->LayOutItem();
      } else {
        DoDrop();
      }
      break;
    case uiZoom:
      DoZoom();
      break;
    case uiAltUse:
    // Alternative use and decompose have no action in the base class.
    case uiDecompsite:
      break;
  }
}

void TzInventoryItem::RemoveUseCount() {
  fCount -= fCountToUse;
  // Written as !(fCount > 0) so that a NaN count also frees the item.
  if (!(fCount > 0)) FreeItem();
}

void TzInventoryItem::DoUse() { RemoveUseCount(); }

void TzInventoryItem::DoThrow() {
  if (TzItemCarrier* hero = CarrierHero()) hero->Throw(this);
}

float TzInventoryItem::CountWeight() const { return fCount * fWeight; }

TzInventoryItem* TzInventoryItem::Split(float aCount) {
  if (!fItemClass || !fParent) return nullptr;
  // The piece gets this item's status, and the two counts add up to the old count.
  fCount -= aCount;
  TzInventoryItem* piece = fItemClass.Create(fParent);
  piece->SetCount(aCount);
  piece->SetStatus(fStatus);
  return piece;
}

TzEntity* TzInventoryItem::DoThrowEntity() {
  TzInventoryItem* item = this;
  // A stack larger than the use size throws just one piece: a count of 5 with use size 1 throws 1
  // and keeps 4; a smaller or equal stack is thrown whole.
  if (fCount > fCountToUse)
    if (TzInventoryItem* piece = Split(fCountToUse)) item = piece;
  return item->CreateEntity(true);
}

void TzInventoryItem::DoDrop() {
  // A split size that lays out nothing or too many pieces puts the stack down whole.
  if (fCountCanSplit > 0 && fCount / fCountCanSplit <= kMaxDropPieces)
    while (fCount > fCountCanSplit) {
      TzInventoryItem* piece = Split(fCountCanSplit);
      if (!piece) break;
      piece->CreateEntity(false);
    }
  CreateEntity(false);
}

void TzInventoryItem::DoZoom() {
  TzStdScene* scene = StdScene();
  TzUI_Application* ui = scene ? scene->UI() : nullptr;
  if (!ui) return;
  // A modal layer that closes on any key; the auto-sized image is then centred by the UI's size.
  TzUI_Modality* modality = ui->OpenModality(false, true);
  modality->mCloseOnAnyKey = true;
  auto* image = TzUI_Object::Create<TzUI_Image>(modality);
  image->SetAnchors(0);
  image->SetAutoSize(true);
  image->SetFileName(mEntityZoomImage);
  const TzPoint2f size = ui->Size();
  image->SetBounds((size.X - image->Width()) * 0.5f, (size.Y - image->Height()) * 0.5f, image->Width(),
                   image->Height());
}

TzEntity* TzInventoryItem::CreateEntity(bool aThrown) {
  // Without fWorld, no entity is made and null is returned.
  if (!fWorld) return nullptr;
  auto* entity = new TzInventoryEntity(fWorld);
  entity->Setup(this, aThrown);
  return entity;
}

void TzInventoryItem::AcceptInfluence(float aDeltaTime) {
  // Here the status counts down time: a status of 2 with steps of 0.5 s is freed on the fourth
  // step.
  fStatus -= aDeltaTime;
  if (!(fStatus > 0)) FreeItem();
}

void TzInventoryItem::ApplyAsInfluence() {
  TzShadowEntity* carrier = Carrier();
  auto* influence = carrier ? dynamic_cast<TzInventory*>(carrier->Inventory_Influence()) : nullptr;
  if (!influence) return;
  // The units join a stack of the same status in the carrier's influence inventory before they are
  // used up here.
  influence->Add(fItemClass, fCountToUse, fStatus);
  RemoveUseCount();
}

void TzInventoryItem::CombineInto(TzInventoryItem* aTarget, const TzInventoryItemClass& aResult) {
  TzShadowEntity* carrier = Carrier();
  // The result is added with status -1, so it joins any stack of that class.
  if (auto* main = carrier ? dynamic_cast<TzInventory*>(carrier->Inventory_Main()) : nullptr) main->Add(aResult, 1, -1);
  aTarget->RemoveUseCount();
  RemoveUseCount();  // last: it may free this item
}

void TzInventoryItem::PlayAtCarrier(const TzString& aSoundFile) const {
  if (TzShadowEntity* carrier = Carrier()) carrier->PlaySound(aSoundFile, 1, false);
}

TzString TzInventoryItem::WeightToStr() const {
  const TzString kg = u" " + ResStr(u"кг");
  // A count of 3 at weight 0.5 formats as "3 x 0.5 = 1.5" plus the translated unit; a count of
  // exactly 1 shows the unit weight only.
  if (fCount != 1)
    return FormatFloat(u"0.##", fCount) + u" x " + FormatFloat(u"0.0#", fWeight) + u" = " +
           FormatFloat(u"0.0#", fWeight * fCount) + kg;
  return FormatFloat(u"0.0#", fWeight) + kg;
}
