// A code lock: an invisible usable entity that opens a keypad over the level. The player types
// digits on it; the right code closes the pad and runs the level's unlock action once.
#pragma once

#include <functional>

#include "UI/zUI_SkinControls.h"
#include "World/zEntity.h"

class TzUI_Application;
class TzUI_Image;
class TzCodeLockButton;

using TzCallbackCheck = std::function<bool()>;

enum TzCodeLockState : uint8_t { clsClosed, clsShowing, clsOpened };

class TzCodeLock : public TzEntity {
 public:
  explicit TzCodeLock(TzObject* aParent);

  // Whoever uses it: the pad opens when mCanUse allows it. Always urInteract.
  TzUsedByResult DoUsedBy(TzEntity* aEntity) override;
  // Opens the pad with empty input; nothing while it shows or once the lock is opened.
  void Execute();
  // A key was pressed on the pad.
  void AddCodeChar(char16_t aChar);
  // Plays a lock sound through the scene's hero.
  void PlayLockSound(const TzString& aSoundFile);

  TzCodeLockState LockState() const { return fState; }
  TzUI_Image* Panel() const { return fState == clsShowing ? fImage : nullptr; }
  const TzString& InputText() const { return fInputText; }

  TzString mPassword;
  TzCallbackObj mUnlockAction;
  TzCallbackCheck mCanUse;

 protected:
  // The interface the pad opens in: the scene's.
  virtual TzUI_Application* UI() const;
  // A pad still open goes with the lock; its keys forget the lock.
  void Unlink() override;

 private:
  void PanelDestroyed();
  void Unlock();
  // Unhooks the open pad from the lock and closes it.
  void ClosePanel();

  // The open pad, owned by the interface; meaningful only while showing.
  TzUI_Image* fImage = nullptr;
  TzString fInputText;
  TzCodeLockState fState = clsClosed;
};

// A key of the pad: lit under the mouse and when pressed, dark otherwise (the pad's picture
// shows the keys). It takes no focus.
class TzCodeLockButton : public TzUI_CustomButton {
 public:
  void Click() override;
  void SetupKey(TzCodeLock* aLock, char16_t aChar, float aLeft, float aTop);
  void ForgetLock() { mLock.Reset(); }

  char16_t mCodeChar = 0;
  TzWeakRef<TzCodeLock> mLock;

 protected:
  void DoCreate() override;
};
