// Particle clouds: a fixed pool of records in an active and a reserve list, an emitter that
// sets how particles start and which forces act on them, and a chain of colour-and-size keys.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "Core/zTypes.h"
#include "Render/zRender.h"

struct TzParticleState {
  TzParticleState* Next = nullptr;
  float StartAge = 0;  // on the states' time scale (the emitter's nominal life time)
  TzPoint2f Scale;
  TzColor4b Color;
};
using PzParticleState = TzParticleState*;
// Keys live in a deque so that growing it never moves a key a live particle points at.
using TzParticleStates = std::deque<TzParticleState>;

struct TzParticle {
  TzParticle* Next = nullptr;
  PzParticleState State = nullptr;
  float Age = 0;
  float LifeTime = 0;
  float LifeRatio = 0;
  TzPoint2f Position;
  float Angle = 0;
  TzPoint2f Scale;
  float ScaleMul = 0;
  float ForceMul = 0;
  float TorqueMul = 0;
  TzPoint2f Speed;
  float Omega = 0;
  TzColor4b Color;
  float TraceTimeOut = 0;
  bool IsTrace = false;
  float Frame = 0;
};
using PzParticle = TzParticle*;

struct TzParticlesEmitter {
  TzPoint2f Force;
  float Torque = 0;
  float ForceVariation = 0;
  float TorqueVariation = 0;
  bool TorqueRandomDirection = false;
  TzPoint2f ForceVibration;
  float TorqueVibration = 0;
  TzPoint2f SpeedVibration;
  TzPoint2f Speed;
  float Omega = 0;
  float LifeTime = 0;
  float LifeTimeVariation = 0;
  float SpeedVariation = 0;
  float OmegaVariation = 0;
  float SizeVariation = 0;
  TzPoint2f Position;
  float Angle = 0;
  float LifeMult = 1;
  float TracesLifeMult = 1;
  float TracesEmitTimeOut = 0;
};

// 1 - u * aSpread with u uniform in [0, 1), clamped into [0, 1].
float SpreadFactor(float aSpread);
// Uniform in (-1, 1].
float VibrationFactor();
// A time step the simulation accepts: NaN, infinite and negative steps count as 0.
float SaneTimeDelta(float aTimeDelta);

class TzParticles : public TzRenderParticles {
 public:
  // A negative count gives an empty pool.
  explicit TzParticles(int32_t aMaxCount);
  TzParticles(const TzParticles&) = delete;
  TzParticles& operator=(const TzParticles&) = delete;

  void Reset();
  void AddState(const TzParticleState& aState);
  void Update(float aTimeDelta);

  void EmitSimple(int32_t aCount);
  void EmitArea(int32_t aCount, float aX, float aY, float aW, float aH, bool aRandomAngle);
  void EmitPoint(int32_t aCount, float aX, float aY, float aAngle, float aAngleWidth, float aSpeed,
                 bool aRandomAngle);
  void EmitAreaPoint(int32_t aCount, float aX, float aY, float aW, float aH, float aAngle, float aAngleWidth,
                     float aSpeed, bool aRandomAngle);

  PzParticle ActiveParticles() const { return fActiveParticles; }
  PzParticleState RootState() const { return fRootState; }
  const TzParticleStates& States() const { return fStates; }
  bool HasReserve() const { return fReservParticles != nullptr; }
  int32_t ActiveCount() const;

  // Emits one particle from the emitter's current values; null when the pool is exhausted
  // or there is no key.
  PzParticle EmitOne();
  // Sets the emitter's speed for one particle of an EmitPoint-like emission: length spread,
  // direction drawn in [aStart, aStart + aWidth) degrees, optional random angle.
  void AimEmitter(int32_t aStart, int32_t aWidth, float aSpeed, bool aRandomAngle);

  int32_t MaxCount() const override { return fParticlesMaxCount; }
  void ForEachActive(const std::function<void(const TzRenderParticle&)>& aVisit) const override;

  TzParticlesEmitter mEmitter;
  TzRect4f mClippingRect;
  bool mAllowClippingRect = false;
  bool mAllowTracing = false;
  bool mMassEffect = false;

 private:
  void MakeTraces(float aTimeDelta);
  void StepParticle(TzParticle& aParticle, float aTimeDelta) const;
  void ApplyKeys(TzParticle& aParticle) const;
  void PlaceInArea(float aX, float aY, float aW, float aH, bool aRandomAngle);

  std::unique_ptr<TzParticle[]> fParticles;
  int32_t fParticlesMaxCount = 0;
  TzParticleStates fStates;
  PzParticle fActiveParticles = nullptr;
  PzParticle fReservParticles = nullptr;
  PzParticleState fRootState = nullptr;
};

// Start (whole degrees) and width of an emission cone: the width rounded, modulo 360, and
// centred on the rounded angle.
struct TzEmitCone {
  int32_t Start = 0, Width = 0;
};
TzEmitCone EmitCone(float aAngle, float aAngleWidth);
