/*
 * Runs a particle cloud over a fixed array of records linked into a reserve list and an active
 * list. Emission pops a record from the reserve, seeds it from the emitter with random spreads and
 * pushes it onto the active list. Update optionally clones particles into traces, integrates each
 * particle, blends its size and colour between its key and the next, and returns expired or
 * clipped particles to the reserve. Nothing is emitted until a key exists.
 */
#include "Scene/zParticles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/zStrings.h"
#include "Core/zUtils.h"

// Example: aSpread 0.2 with u = 0.5 gives 0.9; a spread above 1 can go below 0 and is clamped to
// 0.
float SpreadFactor(float aSpread) {
  const float u = static_cast<float>(Random(100000)) * 0.00001f;
  return std::clamp(1.0f - u * aSpread, 0.0f, 1.0f);
}

float VibrationFactor() { return 1.0f - static_cast<float>(Random(200000)) * 0.00001f; }

float SaneTimeDelta(float aTimeDelta) { return std::isfinite(aTimeDelta) && aTimeDelta > 0 ? aTimeDelta : 0.0f; }

static float Uniform() { return static_cast<float>(Random(100000)) * 0.00001f; }

TzEmitCone EmitCone(float aAngle, float aAngleWidth) {
  // Example: angle 90 and width 45 give start 68 (45 halved in integers is 22) and width 45; a
  // width of 360 becomes 0.
  const int32_t width = ClampRoundInt(aAngleWidth) % 360;
  return {ClampRoundInt(aAngle) - width / 2, width};
}

TzParticles::TzParticles(int32_t aMaxCount)
    : fParticles(new TzParticle[std::max(aMaxCount, 0)]), fParticlesMaxCount(std::max(aMaxCount, 0)) {
  Reset();
}

void TzParticles::Reset() {
  fActiveParticles = nullptr;
  fReservParticles = nullptr;
  // Each record is pushed onto the reserve head, so the last record is emitted first; records keep
  // their old values until EmitOne reseeds them.
  for (int32_t i = 0; i < fParticlesMaxCount; ++i) {
    fParticles[i].Next = fReservParticles;
    fReservParticles = &fParticles[i];
  }
}

void TzParticles::AddState(const TzParticleState& aState) {
  TzParticleState& key = fStates.emplace_back(aState);
  // The first key always starts at age 0; a later key left at 0 is moved to 1.
  if (fStates.size() == 1)
    key.StartAge = 0;
  else if (key.StartAge == 0)
    key.StartAge = 1.0f;
  fRootState = &fStates.front();
  // The chain is relinked after every add so the former last key points at the new one; growing a
  // deque at its end keeps earlier keys at their addresses.
  for (size_t i = 0; i < fStates.size(); ++i) fStates[i].Next = i + 1 < fStates.size() ? &fStates[i + 1] : nullptr;
}

int32_t TzParticles::ActiveCount() const {
  int32_t n = 0;
  for (PzParticle p = fActiveParticles; p; p = p->Next) ++n;
  return n;
}

PzParticle TzParticles::EmitOne() {
  if (!fRootState || !fReservParticles) return nullptr;
  // The reserve head moves to the front of the active list.
  PzParticle p = fReservParticles;
  fReservParticles = p->Next;
  p->Next = fActiveParticles;
  fActiveParticles = p;

  const TzParticlesEmitter& e = mEmitter;
  p->State = fRootState;
  p->Age = 0;
  // LifeRatio, set below, maps the particle's age onto the keys' scale: emitter life 2 and drawn
  // life 1.6 give ratio 1.25, so the particle is at key age 2 when it expires.
  p->LifeTime = e.LifeTime * SpreadFactor(e.LifeTimeVariation);
  p->Omega = e.Omega * SpreadFactor(e.OmegaVariation);
  p->Speed.X = e.Speed.X * SpreadFactor(e.SpeedVariation);
  p->Speed.Y = e.Speed.Y * SpreadFactor(e.SpeedVariation);
  p->ForceMul = SpreadFactor(e.ForceVariation);
  p->TorqueMul = SpreadFactor(e.TorqueVariation);
  if (e.TorqueRandomDirection && Uniform() > 0.5f) p->TorqueMul = -p->TorqueMul;
  // A particle of no life never reaches the key step, so its ratio is never used.
  p->LifeRatio = p->LifeTime > 0 ? e.LifeTime / p->LifeTime : 0.0f;
  p->Position = e.Position;
  p->Angle = e.Angle;
  p->ScaleMul = SpreadFactor(e.SizeVariation);
  p->Scale = {fRootState->Scale.X * p->ScaleMul, fRootState->Scale.Y * p->ScaleMul};
  p->Color = fRootState->Color;
  p->IsTrace = false;
  p->TraceTimeOut = 0;
  p->Frame = 0;
  return p;
}

void TzParticles::EmitSimple(int32_t aCount) {
  for (int32_t i = 0; i < aCount; ++i)
    if (!EmitOne()) return;
}

void TzParticles::PlaceInArea(float aX, float aY, float aW, float aH, bool aRandomAngle) {
  const float w1 = VibrationFactor();
  const float w2 = VibrationFactor();
  // VibrationFactor lies in (-1, 1], so the point falls within aW and aH either side of (aX, aY):
  // aX 100 and aW 10 give x in (90, 110].
  mEmitter.Position = {aX + aW * w1, aY + aH * w2};
  if (aRandomAngle) mEmitter.Angle = Uniform() * 360.0f;
}

void TzParticles::AimEmitter(int32_t aStart, int32_t aWidth, float aSpeed, bool aRandomAngle) {
  const float s = aSpeed * SpreadFactor(mEmitter.SpeedVariation);
  // Degrees to radians; start 68 and width 45 give directions in [68, 113) degrees.
  const double theta = (static_cast<float>(aWidth) * Uniform() + static_cast<float>(aStart)) * std::numbers::pi / 180.0;
  mEmitter.Speed = {static_cast<float>(s * std::cos(theta)), static_cast<float>(s * std::sin(theta))};
  if (aRandomAngle) mEmitter.Angle = Uniform() * 360.0f;
}

void TzParticles::EmitArea(int32_t aCount, float aX, float aY, float aW, float aH, bool aRandomAngle) {
  for (int32_t i = 0; i < aCount && fRootState && fReservParticles; ++i) {
    PlaceInArea(aX, aY, aW, aH, aRandomAngle);
    EmitOne();
  }
}

void TzParticles::EmitPoint(int32_t aCount, float aX, float aY, float aAngle, float aAngleWidth, float aSpeed,
                            bool aRandomAngle) {
  if (!fRootState) return;
  mEmitter.Position = {aX, aY};
  const TzEmitCone cone = EmitCone(aAngle, aAngleWidth);
  for (int32_t i = 0; i < aCount && fReservParticles; ++i) {
    AimEmitter(cone.Start, cone.Width, aSpeed, aRandomAngle);
    EmitOne();
  }
}

void TzParticles::EmitAreaPoint(int32_t aCount, float aX, float aY, float aW, float aH, float aAngle,
                                float aAngleWidth, float aSpeed, bool aRandomAngle) {
  if (!fRootState) return;
  const TzEmitCone cone = EmitCone(aAngle, aAngleWidth);
  for (int32_t i = 0; i < aCount && fReservParticles; ++i) {
    PlaceInArea(aX, aY, aW, aH, false);
    AimEmitter(cone.Start, cone.Width, aSpeed, aRandomAngle);
    EmitOne();
  }
}

void TzParticles::MakeTraces(float aTimeDelta) {
  for (PzParticle p = fActiveParticles; p; p = p->Next) {
    // Traces never spawn traces; every other particle emits a copy each time its accumulated time
    // reaches TracesEmitTimeOut.
    if (p->IsTrace) continue;
    p->TraceTimeOut += aTimeDelta;
    if (mEmitter.TracesEmitTimeOut > p->TraceTimeOut) continue;
    p->TraceTimeOut = 0;
    if (!fReservParticles) continue;
    PzParticle trace = fReservParticles;
    fReservParticles = trace->Next;
    *trace = *p;
    trace->IsTrace = true;
    trace->Next = fActiveParticles;
    fActiveParticles = trace;
  }
}

void TzParticles::StepParticle(TzParticle& p, float dt) const {
  const TzParticlesEmitter& e = mEmitter;
  // Traces only age, at their own rate, and stay where they were copied.
  if (p.IsTrace) {
    p.Age += dt * e.TracesLifeMult;
    return;
  }
  p.Age += dt * e.LifeMult;
  const float mx = mMassEffect ? p.ForceMul * p.Scale.X : p.ForceMul;
  const float my = mMassEffect ? p.ForceMul * p.Scale.Y : p.ForceMul;
  // Within each axis speed is updated before position, so the position step already uses the new
  // speed; the vibration terms add random jitter scaled by their amplitudes.
  p.Speed.X += dt * (e.ForceVibration.X * VibrationFactor() + e.Force.X * mx);
  p.Position.X += dt * (e.SpeedVibration.X * VibrationFactor() + p.Speed.X);
  p.Speed.Y += dt * (e.ForceVibration.Y * VibrationFactor() + e.Force.Y * my);
  p.Position.Y += dt * (e.SpeedVibration.Y * VibrationFactor() + p.Speed.Y);
  p.Omega += dt * (p.TorqueMul * e.Torque + e.TorqueVibration * VibrationFactor());
  p.Angle += dt * p.Omega;
}

static uint8_t MixByte(float d, uint8_t b, uint8_t a) {
  // Example: d 0.25, a 0 and b 200 give 50; results are truncated, then clamped to 0..255.
  return static_cast<uint8_t>(ClampRound(std::trunc(d * b + (1.0f - d) * a), 0, 255));
}

void TzParticles::ApplyKeys(TzParticle& p) const {
  const PzParticleState a = p.State;
  // At the last key, or for a particle without life, nothing is blended and size and colour stay
  // as last set.
  if (!a || !a->Next || !(p.LifeTime > 0)) return;
  const PzParticleState b = a->Next;
  // Example: keys at ages 0 and 1 with t = 0.25 give d = 0.25, a quarter of the way to the later
  // key.
  const float t = p.LifeRatio * p.Age;
  const float span = b->StartAge - a->StartAge;
  const float d = span > 0 ? (t - a->StartAge) / span : 1.0f;  // equal ages: the later key
  const float e = 1.0f - d;
  p.Scale.X = (d * b->Scale.X + e * a->Scale.X) * p.ScaleMul;
  p.Scale.Y = (d * b->Scale.Y + e * a->Scale.Y) * p.ScaleMul;
  p.Color = {MixByte(d, b->Color.R, a->Color.R), MixByte(d, b->Color.G, a->Color.G),
             MixByte(d, b->Color.B, a->Color.B), MixByte(d, b->Color.A, a->Color.A)};
  if (t >= b->StartAge) p.State = b;
}

void TzParticles::Update(float aTimeDelta) {
  const float dt = SaneTimeDelta(aTimeDelta);
  // Traces are made before stepping, so new ones are stepped and aged in this same pass.
  if (mAllowTracing) MakeTraces(dt);
  PzParticle prev = nullptr;
  PzParticle p = fActiveParticles;
  while (p) {
    StepParticle(*p, dt);
    ApplyKeys(*p);
    const PzParticle next = p->Next;
    const bool clipped = mAllowClippingRect &&
                         !(p->Position.X >= mClippingRect.Left && p->Position.X <= mClippingRect.Right &&
                           p->Position.Y >= mClippingRect.Top && p->Position.Y <= mClippingRect.Bottom);
    // A particle of life 0 expires on the first update with a positive step. A removed record goes
    // to the reserve head and prev stays put, so the next survivor links to it.
    if (p->Age > p->LifeTime || clipped) {
      (prev ? prev->Next : fActiveParticles) = next;
      p->Next = fReservParticles;
      fReservParticles = p;
    } else {
      prev = p;
    }
    p = next;
  }
}

void TzParticles::ForEachActive(const std::function<void(const TzRenderParticle&)>& aVisit) const {
  for (PzParticle p = fActiveParticles; p; p = p->Next) aVisit({p->Position, p->Angle, p->Scale, p->Color, p->Frame});
}
