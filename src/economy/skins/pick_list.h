#pragma once

// The random picks every catalogue makes of the skins a player does not own
// yet (bird skins, branch skins, themes, sets). Candidates are catalogue rows
// in catalogue order; a pick never repeats a row, and with no candidate it
// yields nothing rather than drawing from an empty range.

#include <functional>
#include <vector>

#include "platform/engine/core/random.h"

namespace economy::pick_list {

// Up to `quantity` of the candidates: all of them in catalogue order when
// there are no more than asked for (none as well), nothing for a quantity of
// 0 or less, otherwise `quantity` distinct draws in draw order.
template <typename T>
std::vector<T> Pick(std::vector<T> candidates, int quantity) {
  if (quantity >= static_cast<int>(candidates.size())) return candidates;
  if (quantity <= 0) return {};
  std::vector<T> picked;
  picked.reserve(static_cast<size_t>(quantity));
  for (int i = 0; i < quantity; ++i) {
    const int index = engine::Random::Range(0, static_cast<int>(candidates.size()));
    picked.push_back(candidates[static_cast<size_t>(index)]);
    candidates.erase(candidates.begin() + index);
  }
  return picked;
}

// One uniform pick, or nullptr when there is no candidate.
template <typename T>
const T* One(const std::vector<const T*>& candidates) {
  if (candidates.empty()) return nullptr;
  return candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

// The three skins of the shop's daily sale from a catalogue's store picker
// and special-video picker: one store skin and two special-video skins when
// both kinds are left, three special-video skins when no store skin is, and
// store skins making up for missing special-video ones. A result of exactly
// three puts its second row first ([a, b, c] becomes [b, a, c]), so one
// store skin stands between two special-video skins.
template <typename T>
std::vector<T> DailySale(const std::function<std::vector<T>(int)>& store, const std::function<std::vector<T>(int)>& special) {
  std::vector<T> storeRows = store(1);
  std::vector<T> specialRows = special(2);
  if (storeRows.empty()) {
    specialRows = special(3);
  } else if (specialRows.size() <= 1) {
    storeRows = store(3 - static_cast<int>(specialRows.size()));
  }
  std::vector<T> result = std::move(storeRows);
  result.insert(result.end(), specialRows.begin(), specialRows.end());
  if (result.size() == 3) {
    result.insert(result.begin() + 2, result[0]);
    result.erase(result.begin());
  }
  return result;
}

}  // namespace economy::pick_list
