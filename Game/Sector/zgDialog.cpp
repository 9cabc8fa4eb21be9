#include "Sector/zgDialog.h"

#include <algorithm>

#include "Theme/zgTheme.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_ObjAnim.h"

namespace {

constexpr float kLineStep = 140;
constexpr float kSlideTime = 1;

}  // namespace

TzDialog::TzDialog(TzDialogs* aParent, const TzString& aAvatarName, const TzString& aText, float aDuration)
    : fParent(aParent), fDuration(aDuration) {
  fMainUI = TzUI_Object::Create<TzUI_FadeAnimationImage>(aParent->UI()->CurrentModality());
  fMainUI->SetAnchors(SetOf16({akLeft, akTop}));
  fMainUI->SetBounds(30, 30, 644, 144);
  fMainUI->SetFileName(u"UI:DialogBorder.png#P");
  fMainUI->SetVisible(false);
  fMainUI->SetOnDestroy([this](void*) {
    fMainUI = nullptr;
    fParent->Remove(this);  // frees this line
  });
  fTargetMoveRect = fMainUI->Bounds();

  fText = TzUI_Object::Create<TzUI_Label>(fMainUI);
  fText->SetBounds(165, 5, 450, 130);
  fText->SetColor({1, 0.8f, 0.5f, 1});
  fText->SetWordBreak(true);
  fText->Font().SetName(u"Tahoma");
  fText->Font().SetHeight(14);
  fText->SetText(aText);

  fAvatar = TzUI_Object::Create<TzUI_Image>(fMainUI);
  fAvatar->SetBounds(21, 11, 120, 120);
  // A fixed picture is set first and the speaker's picture after it, named "<aAvatarName>.jpg".
  fAvatar->SetFileName(u"UI:Avatars\\Tilde.jpg#P");
  fAvatar->SetFileName(u"UI:Avatars\\" + aAvatarName + u".jpg#L");

  fMainUI->Show(true);
}

TzDialog::~TzDialog() {
  if (!fMainUI) return;
  fMainUI->SetOnDestroy({});
  fMainUI->Free();
}

void TzDialog::Update(float aTimeDelta) {
  // A duration of 0 or less means the line never closes by itself.
  if (fDuration <= 0) return;
  fDuration -= aTimeDelta;
  if (fDuration <= 0 && fMainUI) fMainUI->Close();
}

void TzDialog::MoveDown() {
  fTargetMoveRect.Top += kLineStep;
  fTargetMoveRect.Bottom += kLineStep;
  if (fMainUI) AnimateBounds(fMainUI, fMainUI->Bounds(), fTargetMoveRect, kSlideTime, 0, {});
}

void TzDialogs::Clear() {
  while (!fItems.empty()) fItems.pop_back();
}

void TzDialogs::Update(float aTimeDelta) {
  // The loop runs from the back, so a line removed during its own Update does not shift the lines
  // still to visit.
  for (size_t i = fItems.size(); i-- > 0;) fItems[i]->Update(aTimeDelta);
}

void TzDialogs::Add(const TzString& aAvatarName, const TzString& aText, float aDuration) {
  for (auto& line : fItems) line->MoveDown();
  fItems.push_back(std::make_unique<TzDialog>(this, aAvatarName, aText, aDuration));
}

void TzDialogs::Remove(TzDialog* aDialog) {
  auto it = std::find_if(fItems.begin(), fItems.end(), [aDialog](const auto& d) { return d.get() == aDialog; });
  // A line not in the list is ignored.
  if (it != fItems.end()) fItems.erase(it);
}
