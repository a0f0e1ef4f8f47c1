#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

namespace engine {

class Object;

// Takes `object` out of a list of siblings (an object's children or the
// world's roots), where it appears once. Objects join at the end and most
// leave soon after (made at the root, then put under their parent), so the
// search runs from the back: building a board of thousands of objects would
// otherwise walk the whole root list for each of them.
inline void EraseSibling(std::vector<Object*>& list, const Object* object) {
  auto it = std::find(list.rbegin(), list.rend(), object);
  if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace engine
