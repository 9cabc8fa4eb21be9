// What the hero needs to know about the things he carries and finds, behind one narrow
// interface: the hero's state machine never sees an item class. Items are reached as plain
// objects (the inventory's items are objects of the world tree) and held by the hero only
// through weak references, so an item that dies reads as none.
//
// The default seam knows no items: every count is 0, nothing can be used, no thrown entity is
// made, nothing lies at the hero's feet. The inventory installs its own with TzHero::SetItemSeam.
#pragma once

class TzEntity;
class TzHero;
class TzObject;

class TzHeroItemSeam {
 public:
  virtual ~TzHeroItemSeam() = default;

  // Shots left in a weapon (its status).
  virtual float ShotsLeft(TzObject* /*aItem*/) { return 0; }
  // Takes one shot from a weapon.
  virtual void SpendShot(TzObject* /*aItem*/) {}
  // How many pieces the item stands for.
  virtual float Count(TzObject* /*aItem*/) { return 0; }
  // Whether the item can be used in its default mode, and using it so.
  virtual bool CanUseDefaultMode(TzObject* /*aItem*/) { return false; }
  virtual void UseDefaultMode(TzObject* /*aItem*/) {}
  // The entity a thrown item becomes (placed by the hero); none when it makes none.
  virtual TzEntity* MakeThrownEntity(TzObject* /*aItem*/) { return nullptr; }
  // Items lying in the world around the hero's feet (TzHero::FeetBox), and picking them all up
  // into the hero's main inventory.
  virtual int CountItemsAtFeet(TzHero& /*aHero*/) { return 0; }
  virtual void PickUpAll(TzHero& /*aHero*/) {}
};
