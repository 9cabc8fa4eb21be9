// Emission at random opaque points of a picture: rain that falls only where the picture allows.
#pragma once

#include "Core/zTypes.h"
#include "Resources/zTexData.h"

class TzParticles;
class TzStream;

class TzParticlesAreaMask {
 public:
  // Loads the picture through the engine's archives; a file that cannot be loaded leaves it empty.
  explicit TzParticlesAreaMask(const TzString& aFileName);
  // Decodes aStream by aFileName's extension (null: the file is missing).
  TzParticlesAreaMask(const TzString& aFileName, TzStream* aStream);

  // The pixel at (aX, aY) rounded and clamped into the picture; null for an empty picture.
  const TzColor4b* GetMaskPoint(float aX, float aY) const;
  const TzTextureData& MaskData() const { return fMaskData; }
  // Whether any pixel has alpha 2 or more: without one there is no point to emit from.
  bool HasEmissionPoint() const { return fHasEmissionPoint; }

  TzPoint2f mMaskScale{1, 1};  // world units per mask pixel

 private:
  void Load(const TzString& aFileName, TzStream* aStream);

  TzTextureData fMaskData;
  bool fHasEmissionPoint = false;
};

// Emits up to aCount particles at random points of aMask whose alpha is at least 2, centred on
// the sprite, aimed as EmitPoint aims; the blue byte sets the particle's size factor.
void EmitParticlesByMask(TzParticles& aParticles, int32_t aCount, const TzParticlesAreaMask& aMask, float aAngle,
                         float aAngleWidth, float aSpeed);
