// The game menu scene: the street in flickering light with drifting smoke, the version, and the
// main menu window.
#pragma once

#include <memory>

#include "Scene/zStdScene.h"

class TzAnimation;
class TzParticlesSprite;
class TzTextureSprite;
class TzUI_Label;
class TzsMainMenuWindow;

class TzsGameMenu : public TzStdScene {
 public:
  TzsGameMenu();
  ~TzsGameMenu() override;

  void Initializate() override;
  void Finalizate() override;
  void Update(float aTimeDelta) override;

  TzAnimation* Anim() const { return fAnim.get(); }
  TzTextureSprite* BK1() const { return fBK1; }
  TzTextureSprite* BK2() const { return fBK2; }
  TzParticlesSprite* Smoke() const { return fSmoke_Particles; }
  TzsMainMenuWindow* Menu() const { return fMenu; }
  TzUI_Label* VersionLabel() const { return fVersionLabel; }

  // The main layer's highlight while the lit picture shows at aFlash (0 dark .. 1 full).
  static float HighlightOf(float aFlash) { return ((1 - aFlash) * 0.5f + 0.5f) * 4; }

 private:
  void CreateSmoke();
  void CreateFlicker();

  TzTextureSprite* fBK1 = nullptr;
  TzTextureSprite* fBK2 = nullptr;
  TzParticlesSprite* fSmoke_Particles = nullptr;
  std::unique_ptr<TzAnimation> fAnim;
  TzsMainMenuWindow* fMenu = nullptr;
  TzUI_Label* fVersionLabel = nullptr;
};
