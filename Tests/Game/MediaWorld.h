// A world on the built archives' renderer: a sprite layer, a world scene drawing into it, the
// world and its walls (none laid yet), message boxes collected. The hero's and the characters'
// fixtures build on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MediaRender.h"
#include "Platform/zpSystem.h"
#include "Scene/zSprites.h"
#include "World/zWalls.h"
#include "World/zWorldScene.h"

class MediaWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString&) { fBoxes.push_back(aText); });
    fMedia = std::make_unique<TestMediaRender>();
    ASSERT_TRUE(fMedia->Start()) << "the driver lacks what the renderer needs";
    fLayer = std::make_unique<TzSpriteLayer>();
    fScene = std::make_unique<TzWorldScene>(fLayer.get());
    fWorld = std::make_unique<TzWorld>(fScene.get());
    fWalls = new TzWalls(fWorld.get());
  }
  void TearDown() override {
    fWorld.reset();
    fLayer.reset();
    fMedia.reset();
    zpSetMessageBoxHandler({});
  }

  std::vector<TzString> fBoxes;
  std::unique_ptr<TestMediaRender> fMedia;
  std::unique_ptr<TzSpriteLayer> fLayer;
  std::unique_ptr<TzWorldScene> fScene;
  std::unique_ptr<TzWorld> fWorld;
  TzWalls* fWalls = nullptr;
};
