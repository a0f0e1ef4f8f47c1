/*
 * Draws uniform numbers from one Mersenne Twister per engine, seeded from the system's random
 * device until Seed replaces that state.
 */
#include "platform/engine/core/random.h"

#include "platform/engine/core/run_state.h"

namespace engine {
namespace {

struct Draws {
  std::mt19937_64 generator{std::random_device{}()};
};

}  // namespace

std::mt19937_64& Random::Generator() { return RunState<Draws>().generator; }

void Random::Seed(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // This distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> dist(min, maxExclusive - 1);
  return dist(Generator());
}

float Random::Range(float min, float max) {
  if (max <= min) return min;
  std::uniform_real_distribution<float> dist(min, max);
  return dist(Generator());
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace engine
