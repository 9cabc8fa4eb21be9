// The renderer's own program for the plain draws (no scene program bound): vertex colour times
// the textures of units 0 and 1, an optional alpha test. One small variant per combination, so
// the common sprite runs the least work per pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Core/zStrings.h"

// Vertex attribute locations; they match the classic aliases of position, colour and the two
// texture-coordinate sets, so the same buffer feeds this program and the scene programs.
constexpr uint32_t kAttribPosition = 0, kAttribColor = 3, kAttribTex0 = 8, kAttribTex1 = 9;

// Sources used in place of the built-in ones while set (both empty: the built-in ones again).
// Lets a test make the build fail.
void SetGLPlainProgramSource(std::string aVertex, std::string aFragment);

class TzGLPlainProgram {
 public:
  TzGLPlainProgram() = default;
  ~TzGLPlainProgram();
  TzGLPlainProgram(const TzGLPlainProgram&) = delete;
  TzGLPlainProgram& operator=(const TzGLPlainProgram&) = delete;

  // Compiles and links every variant (needs a current context); false with the driver's
  // message when one fails, and then nothing is kept.
  bool Build(TzString& aError);
  bool Ready() const { return fReady; }

  // Makes the variant current and gives it the screen size and the alpha test threshold
  // (aAlphaRef < 0: no test).
  void Use(bool aTexture0, bool aTexture1, float aAlphaRef, int32_t aWidth, int32_t aHeight);

 private:
  struct TzVariant {
    uint32_t Program = 0;
    int32_t ScreenLoc = -1, AlphaRefLoc = -1;
    int32_t Width = 0, Height = 0;
    float AlphaRef = -1;
  };
  void Free();

  std::array<TzVariant, 8> fVariants{};
  bool fReady = false;
};
