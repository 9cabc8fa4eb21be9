// The physics wrapper against a bare Box2D world stepping the same scene: N boxes and balls
// dropped in a pile onto a floor, 100 steps of 0.01 s with the same iterations. The wrapper adds
// its contact filter, the one-way check and the impulse events. Compare Wrapped/N with Raw/N.
#include <benchmark/benchmark.h>

#include "Physics/zPhysics.h"

namespace {

constexpr int kSteps = 100;

// Lays out aBodies bodies in rows of 50, 0.5 apart from x = -12.5 to x = 12.0. Row r sits at y =
// -0.55 r, above the floor at y = 1, because gravity points along +y. Even indices are boxes and
// odd ones balls: i = 123 gives column 23 and row 2, so x = -1.0, y = -1.1, a ball.
template <class Add>
void BuildPile(int aBodies, Add&& aAdd) {
  const int columns = 50;
  for (int i = 0; i < aBodies; ++i) aAdd(-12.5f + 0.5f * (i % columns), -0.55f * (i / columns), i % 2 == 0);
}

void Raw(benchmark::State& aState) {
  const int n = static_cast<int>(aState.range(0));
  for (auto _ : aState) {
    // Building the world is left out of the timing. Its destruction at the end of the loop body
    // falls inside the timed part, in Raw and Wrapped alike.
    aState.PauseTiming();
    b2World world(b2Vec2(0, 20));
    world.SetAllowSleeping(true);
    b2BodyDef floorDef;
    floorDef.position.Set(0, 1);
    b2PolygonShape floorShape;
    floorShape.SetAsBox(20, 0.5f);
    world.CreateBody(&floorDef)->CreateFixture(&floorShape, 0);
    BuildPile(n, [&](float aX, float aY, bool aBox) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(aX, aY);
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape box;
      box.SetAsBox(0.2f, 0.2f);
      b2CircleShape ball;
      ball.m_radius = 0.2f;
      b2FixtureDef fd;
      fd.shape = aBox ? static_cast<const b2Shape*>(&box) : &ball;
      fd.density = 20;
      fd.friction = 1;
      body->CreateFixture(&fd);
    });
    aState.ResumeTiming();
    for (int i = 0; i < kSteps; ++i)
      world.Step(0.01f, TzPhysics::kVelocityIterations, TzPhysics::kPositionIterations);
    // Reading the first body's position keeps the steps from being optimised away.
    benchmark::DoNotOptimize(world.GetBodyList()->GetPosition());
  }
  // Items are steps, so the reported items per second is physics steps per second.
  aState.SetItemsProcessed(aState.iterations() * kSteps);
}

void Wrapped(benchmark::State& aState) {
  const int n = static_cast<int>(aState.range(0));
  // Impulse events summed over every step of every iteration, for the per-step average below.
  uint64_t events = 0;
  for (auto _ : aState) {
    aState.PauseTiming();
    TzPhysics physics(0, 20);
    physics.BeginBody(0, 1, b2_staticBody);
    physics.EndBody(nullptr);
    physics.BeginFixture_Box(0, 0, 40, 1, 0);
    physics.EndFixture(0.2f, 0, 0);
    BuildPile(n, [&](float aX, float aY, bool aBox) {
      physics.BeginBody(aX, aY, b2_dynamicBody);
      physics.EndBody(nullptr);
      if (aBox)
        physics.BeginFixture_Box(0, 0, 0.4f, 0.4f, 0);
      else
        physics.BeginFixture_Circle(0, 0, 0.2f);
      physics.EndFixture(1, 0, 20);
      physics.SetupFixture(fgPrimary, 0, fmWood, fmmNone, fdsNormal);
    });
    aState.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      physics.Update(0.01f);
      events += physics.ImpulseEventsCount();
    }
    benchmark::DoNotOptimize(physics.mWorld->GetBodyList()->GetPosition());
  }
  aState.SetItemsProcessed(aState.iterations() * kSteps);
  // For example, 600 events over 3 iterations of 100 steps gives 2 events per step.
  aState.counters["events/step"] = static_cast<double>(events) / static_cast<double>(aState.iterations() * kSteps);
}

}  // namespace

// Raw and Wrapped are registered in pairs for each body count, so their lines print next to each
// other.
BENCHMARK(Raw)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(Wrapped)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Wrapped)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(Wrapped)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
