/*
 * Implements the code lock entity and its keypad. Using the lock calls Execute, which opens a
 * modal panel with nine digit keys. Each key's Click passes its digit to AddCodeChar, which
 * unlocks, resets the input after a wrong full-length code, or waits for more. The state goes from
 * closed to showing, then back to closed when the panel goes by itself, or on to opened with the
 * right code. Keys and the panel's destroy hook hold only weak references, and ClosePanel cuts
 * those links before closing.
 */
#include "Objects/zgCodeLock.h"

#include "Objects/zgWorldObjects.h"
#include "Scene/zStdScene.h"
#include "UI/zUI_Controls.h"

namespace {

constexpr float kPanelWidth = 384, kPanelHeight = 400;

struct TzKeyPlace {
  char16_t Char;
  float Left, Top;
};
constexpr TzKeyPlace kKeys[] = {
    {u'1', 106, 166}, {u'2', 169, 166}, {u'3', 232, 166}, {u'4', 106, 233}, {u'5', 169, 233},
    {u'6', 232, 233}, {u'7', 106, 296}, {u'8', 169, 296}, {u'9', 232, 296},
};

}  // namespace

TzCodeLock::TzCodeLock(TzObject* aParent) : TzEntity(aParent) {
  // A small static box body in group fgNothing gives the lock a place in the world to be used
  // from.
  mSettings |= EntitySettingBit(esUsable);
  TzPhysics& p = fWorld->Physics();
  p.BeginBody(0, 0, b2_staticBody);
  EndMainBody();
  p.BeginFixture_Box(0, 0, 0.5f, 0.5f, 0);
  p.EndFixture(0, 0, 0);
  p.SetupFixture(fgNothing, 0, fmUnknown, fmmNone, fdsNormal);
}

TzUI_Application* TzCodeLock::UI() const {
  const auto* scene = dynamic_cast<const TzStdScene*>(fScene);
  return scene ? scene->UI() : nullptr;
}

TzUsedByResult TzCodeLock::DoUsedBy(TzEntity*) {
  // With no mCanUse the pad always opens.
  if (!mCanUse || mCanUse()) Execute();
  return urInteract;
}

void TzCodeLock::Execute() {
  if (fState != clsClosed) return;
  TzUI_Application* ui = UI();
  if (!ui) return;
  fInputText.clear();
  TzUI_Modality* modality = ui->OpenModality(true, false);
  modality->mCloseOnAnyKey = true;
  auto* image = TzUI_Object::Create<TzUI_Image>(modality);
  // Without its picture the pad keeps its size and its keys.
  image->SetBounds(0, 0, kPanelWidth, kPanelHeight);
  image->SetAutoSize(true);
  image->SetFileName(u"Obj:Lock\\icon.png#P");
  if (!(image->Width() > 0) || !(image->Height() > 0)) image->SetBounds(0, 0, kPanelWidth, kPanelHeight);
  image->SetAnchors(0);
  image->SetBounds((modality->Width() - image->Width()) / 2, (modality->Height() - image->Height()) / 2,
                   image->Width(), image->Height());
  image->AddFlags(SetOf16({ofCatchMouseClick}));
  const TzWeakRef<TzCodeLock> self(this);
  // If the interface destroys the panel itself, for example on any key, the lock returns to closed
  // and can open again. The weak reference keeps this from reaching a lock that is already gone.
  image->SetOnDestroy([self](void*) {
    if (TzCodeLock* lock = self.Get()) lock->PanelDestroyed();
  });
  fImage = image;
  fState = clsShowing;
  for (const TzKeyPlace& k : kKeys)
    TzUI_Object::Create<TzCodeLockButton>(image)->SetupKey(this, k.Char, k.Left, k.Top);
}

void TzCodeLock::PanelDestroyed() {
  if (fState != clsShowing) return;
  fImage = nullptr;
  fState = clsClosed;
}

void TzCodeLock::AddCodeChar(char16_t aChar) {
  if (fState != clsShowing) return;
  fInputText += aChar;
  // For example, with password "123", typing 1, 2, 4 clears the input at three characters and
  // plays the error sound, while typing 1, 2, 3 unlocks.
  if (fInputText == mPassword) {
    PlayLockSound(u"Sounds:Lock\\Open.wav");
    Unlock();
  } else if (fInputText.size() == mPassword.size()) {
    fInputText.clear();
    PlayLockSound(u"Sounds:Lock\\Error.wav");
  }
}

void TzCodeLock::PlayLockSound(const TzString& aSoundFile) {
  if (TzShadowEntity* hero = SceneHero(*this)) hero->PlaySound(aSoundFile, 1, false);
}

void TzCodeLock::ClosePanel() {
  if (fState != clsShowing || !fImage) return;
  TzUI_Image* image = fImage;
  fImage = nullptr;
  // Unhooked first so closing the panel never calls back into the lock, including when the close
  // comes from Unlink.
  image->SetOnDestroy(nullptr);
  for (const auto& child : image->Objects())
    if (auto* key = dynamic_cast<TzCodeLockButton*>(child.get())) key->ForgetLock();
  if (TzUI_Modality* modality = image->Modality()) modality->Close();
}

void TzCodeLock::Unlock() {
  // The lock stays opened: it never shows a pad again.
  ClosePanel();
  fState = clsOpened;
  if (mUnlockAction) mUnlockAction();
}

void TzCodeLock::Unlink() {
  ClosePanel();
  TzEntity::Unlink();
}

void TzCodeLockButton::DoCreate() {
  TzUI_CustomButton::DoCreate();
  RemoveFlags(SetOf16({ofCanTakeFocus, ofTabStop, ofUseTheme}));
  SetCursor(u"Button");
}

void TzCodeLockButton::SetupKey(TzCodeLock* aLock, char16_t aChar, float aLeft, float aTop) {
  mLock = aLock;
  mCodeChar = aChar;
  // For example, key '5' uses "Obj:Lock\5.png#P" for both of its states.
  const TzString picture = TzString(u"Obj:Lock\\") + aChar + u".png#P";
  fPressedState->CreateImage(picture, false);
  fActiveState->CreateImage(picture, false);
  SetBounds(aLeft, aTop, 46, 46);
}

void TzCodeLockButton::Click() {
  TzCodeLock* lock = mLock.Get();
  if (!lock) return;
  // The sound first: the right code closes the pad, and this key with it.
  lock->PlayLockSound(u"Sounds:Lock\\Button.wav");
  lock->AddCodeChar(mCodeChar);
}
