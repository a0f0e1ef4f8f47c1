#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one uniform generator for everything the game draws at random, one per
// engine (see RunState). Tests seed it to make draws repeatable.
class Random {
 public:
  static void Seed(uint64_t seed);
  // Uniform integer in [min, maxExclusive); min when the range is empty.
  static int Range(int min, int maxExclusive);
  // Uniform float in [min, max].
  static float Range(float min, float max);
  // Uniform float in [0, 1].
  static float Value();

  static std::mt19937_64& Generator();
};

}  // namespace engine
