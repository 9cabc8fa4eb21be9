// A world for the world objects at a fixed step: the real pictures drawn by a renderer on the
// virtual display, the real sounds through the recording audio device, the walls with the
// street floor, and the item tests' hero stand-in (the scene's hero) standing on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Core/zIniFile.h"
#include "Core/zStrings.h"
#include "ItemsFixtures.h"
#include "MediaRender.h"
#include "Platform/zpSystem.h"
#include "Scene/zSprites.h"
#include "Sound/FakeAudioDevice.h"
#include "Sound/zSound.h"

class ObjectsTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.01f;
  // The floor's top (the default floor, centre 4.7, 1 high).
  static constexpr float kFloorTop = 4.2f;

  void SetUp() override {
    namespace fs = std::filesystem;
    InstallGameItems();
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString&) { mBoxes.push_back(aText); });
    mMedia = std::make_unique<TestMediaRender>();
    ASSERT_TRUE(mMedia->Start()) << "the driver lacks what the renderer needs";
    fIniPath = fs::temp_directory_path() / ("vorlan_objects_" + std::to_string(std::random_device{}()) + ".ini");
    fIni = std::make_unique<TzIniFile>(FromUtf8(fIniPath.string()));
    auto device = std::make_unique<TzFakeAudioDevice>();
    mDevice = device.get();
    fSounds = std::make_unique<TzSoundManager>(*fIni, mMedia->Archives(), nullptr, std::move(device));
    gSoundManager = fSounds.get();
    mLayer = std::make_unique<TzSpriteLayer>();
    mScene.SetMainLayer(mLayer.get());
    mWorld = std::make_unique<TzWorld>(&mScene);
    mWalls = new TzWalls(mWorld.get());
    mWalls->AddDefaultFloorAndWalls(10, 0);
    mHero = new ItemHero(mWorld.get());
    mHero->SetPosition({-6, kFloorTop - 1});
    mHero->Update(0);
    mScene.mHero = mHero;
  }
  void TearDown() override {
    mWorld.reset();
    mLayer.reset();
    gSoundManager = nullptr;
    fSounds.reset();
    fIni.reset();
    std::filesystem::remove(fIniPath);
    mMedia.reset();
    zpSetMessageBoxHandler({});
  }

  template <class T>
  T* New(float aX, float aY) {
    return mWorld->NewEntity<T>(aX, aY);
  }
  void Step(float aDelta = kDt) {
    mWorld->Update(aDelta);
    mLayer->Draw(aDelta);
  }
  void Run(float aSeconds, float aDelta = kDt) {
    for (int i = 0, n = static_cast<int>(std::lround(aSeconds / aDelta)); i < n; ++i) Step(aDelta);
  }
  // Sounds of an entity still playing (the recording device never ends them) whose resource
  // name is aName.
  static int SoundsNamed(const TzEntity& aEntity, std::u16string_view aName) {
    int n = 0;
    for (const TzSound* s : aEntity.Sounds()) n += s->Sample() && SameText(s->Sample()->FileName(), TzString(aName));
    return n;
  }
  // Entities of the world of a class.
  template <class T>
  std::vector<T*> All() const {
    std::vector<T*> list;
    for (const auto& o : mWorld->Items())
      if (auto* e = dynamic_cast<T*>(o.get()); e && !e->Destroyed()) list.push_back(e);
    return list;
  }
  int BoxesWith(std::u16string_view aPart) const {
    int n = 0;
    for (const TzString& b : mBoxes) n += b.find(aPart) != TzString::npos;
    return n;
  }

  std::vector<TzString> mBoxes;
  TzFakeAudioDevice* mDevice = nullptr;
  std::unique_ptr<TestMediaRender> mMedia;
  ItemTestScene mScene;
  std::unique_ptr<TzSpriteLayer> mLayer;
  std::unique_ptr<TzWorld> mWorld;
  TzWalls* mWalls = nullptr;
  ItemHero* mHero = nullptr;

 private:
  std::filesystem::path fIniPath;
  std::unique_ptr<TzIniFile> fIni;
  std::unique_ptr<TzSoundManager> fSounds;
};
