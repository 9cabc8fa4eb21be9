/*
 * Reads a picture as an emission mask and scatters particles over its pixels of alpha 2 or more.
 * Load decodes the picture and notes whether such a pixel exists. EmitParticlesByMask then draws
 * random pixels until it hits one, moves the emitter there relative to the picture's centre, aims
 * it and emits one particle per hit.
 */
#include "Scene/zPartMask.h"

#include <algorithm>
#include <cmath>

#include "Core/zEngn.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "Resources/zSFS.h"
#include "Scene/zParticles.h"

static TzStream* OpenThroughEngine(const TzString& aFileName) {
  return gEngine ? gEngine->SFS().LoadFile(aFileName) : nullptr;
}

TzParticlesAreaMask::TzParticlesAreaMask(const TzString& aFileName) { Load(aFileName, OpenThroughEngine(aFileName)); }

TzParticlesAreaMask::TzParticlesAreaMask(const TzString& aFileName, TzStream* aStream) { Load(aFileName, aStream); }

void TzParticlesAreaMask::Load(const TzString& aFileName, TzStream* aStream) {
  // The reason is kept for the log line below; a decoding error replaces it with the exception
  // text and leaves an empty picture.
  TzString reason = aStream ? TzString() : u" (not found)";
  if (aStream) {
    try {
      aStream->SetPosition(0);
      fMaskData.Load(*aStream, UpperFileExt(aFileName));
    } catch (const std::exception& e) {
      reason = u" (" + FromUtf8(e.what()) + u")";
      fMaskData.Reset();
    }
  }
  // Pixels are four bytes with alpha last; the 64-bit product keeps large pictures from
  // overflowing, and the scan stops at the first opaque pixel.
  const int64_t pixels = static_cast<int64_t>(fMaskData.Width()) * fMaskData.Height();
  if (fMaskData.Data())
    for (int64_t i = 0; i < pixels && !fHasEmissionPoint; ++i) fHasEmissionPoint = fMaskData.Data()[i * 4 + 3] >= 2;
  if (!fHasEmissionPoint) LogAdd(u"Particle mask has no opaque pixel, nothing is emitted: " + aFileName + reason);
}

const TzColor4b* TzParticlesAreaMask::GetMaskPoint(float aX, float aY) const {
  if (!fMaskData.Data() || fMaskData.Width() <= 0 || fMaskData.Height() <= 0) return nullptr;
  const int64_t x = ClampRound(aX, 0, fMaskData.Width() - 1);
  const int64_t y = ClampRound(aY, 0, fMaskData.Height() - 1);
  return reinterpret_cast<const TzColor4b*>(fMaskData.Data() + (y * fMaskData.Width() + x) * 4);
}

void EmitParticlesByMask(TzParticles& aParticles, int32_t aCount, const TzParticlesAreaMask& aMask, float aAngle,
                         float aAngleWidth, float aSpeed) {
  if (!aParticles.RootState() || !aMask.HasEmissionPoint()) return;
  const int32_t w = aMask.MaskData().Width();
  const int32_t h = aMask.MaskData().Height();
  const TzEmitCone cone = EmitCone(aAngle, aAngleWidth);
  for (int32_t i = 0; i < aCount && aParticles.HasReserve(); ++i) {
    uint32_t x = 0, y = 0;
    const TzColor4b* pixel = nullptr;
    // This loop ends only because HasEmissionPoint, checked above, proves at least one pixel has
    // alpha 2 or more.
    do {
      x = Random(static_cast<uint32_t>(w));
      y = Random(static_cast<uint32_t>(h));
      pixel = aMask.GetMaskPoint(static_cast<float>(x), static_cast<float>(y));
    } while (pixel->A < 2);
    // Centred on the picture: with w = 100 and x = 75 the emitter sits 25 mask pixels right of
    // centre, times mMaskScale.X.
    aParticles.mEmitter.Position = {(static_cast<float>(x) - w / 2.0f) * aMask.mMaskScale.X,
                                    (static_cast<float>(y) - h / 2.0f) * aMask.mMaskScale.Y};
    aParticles.AimEmitter(cone.Start, cone.Width, aSpeed, false);
    // Replaces the size spread EmitOne drew: blue 255 gives 1, blue 0 counts as 30 and gives about
    // 0.34; ApplyKeys uses the factor when it next sets the scale.
    if (PzParticle p = aParticles.EmitOne()) p->ScaleMul = std::sqrt(std::max<float>(pixel->B, 30) / 255.0f);
  }
}
