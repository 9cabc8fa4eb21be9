// Shared pieces of the scene tests: a renderer that is also gRender, and a sprite that records
// its draws.
#pragma once

#include <string>
#include <vector>

#include "Render/RenderTestUtil.h"
#include "Scene/zSprites.h"

namespace scenetest {

// The renderer of GLRenderTest as the engine's gRender, for sprites and layers.
class SpriteTest : public rtest::GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    Start(WindowSettings());
    gRender = fRender.get();
  }
  // A fixture whose scene needs more room than the small default window widens it here.
  virtual TzRenderSettings WindowSettings() const { return Settings(); }
  void TearDown() override {
    gRender = nullptr;
    GLRenderTest::TearDown();
  }
  // A registered texture of aWidth x aHeight pixels in one colour, which sprites then load by
  // name (the test keeps one reference until the renderer goes).
  TzTexture* AddTexture(const TzString& aName, int aWidth, int aHeight, TzColor4b aColor = {255, 255, 255, 255}) {
    return Texture(aName, rtest::MakeGraphic(aWidth, aHeight, true, [&](int, int) { return aColor; }));
  }
};

// Records its draws (by name) into a shared list.
class ProbeSprite : public TzSprite {
 public:
  ProbeSprite(TzSpriteLayer* aLayer, std::vector<std::string>* aLog, std::string aName)
      : TzSprite(aLayer), fLog(aLog), fName(std::move(aName)) {}
  void Draw(float aTimeDelta) override {
    fLog->push_back(fName);
    mLastStep = aTimeDelta;
    if (mOnDraw) mOnDraw();
  }
  std::function<void()> mOnDraw;
  float mLastStep = -1;

 private:
  std::vector<std::string>* fLog;
  std::string fName;
};

}  // namespace scenetest
