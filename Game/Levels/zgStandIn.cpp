/*
 * Shows a scene as a black viewport-sized rectangle with its name in a centred, 24-high white
 * label, logs the name once, and ends itself with Die on the first key release.
 * RegisterStandInScenes registers such a scene under the first sector's name.
 */
#include "Levels/zgStandIn.h"

#include "Core/zLog.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_Fonts.h"

void TzgStandInScene::Initializate() {
  TzStdScene::Initializate();
  LogAdd(TzString(u"Stand-in scene: ") + fName);
  // Nothing else draws here: without it the last frame of the scene before would stay.
  Sprites_Main()->NewRect({0, 0, 0, 1}, 0, 0, kSizeViewPort, kSizeViewPort, 0);
  auto* label = TzUI_Object::Create<TzUI_Label>(UI()->MainModality());
  label->SetAlign(alClient);
  label->SetAlignment(taCenter);
  label->SetVerticalAlignment(taVerticalCenter);
  label->Font().SetHeight(24);
  label->SetColor({1, 1, 1, 1});
  label->SetText(fName);
}

void TzgStandInScene::KeyUp(uint16_t aKey, TzShiftState aShift) {
  TzStdScene::KeyUp(aKey, aShift);
  Die();
}

void RegisterStandInScenes() {
  RegisterSceneClass(kFirstSectorScene, SceneClassOf<TzgStandInOf<kFirstSectorScene>>());
}
