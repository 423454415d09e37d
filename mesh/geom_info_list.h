#pragma once

#include <algorithm>
#include <vector>

namespace kelmor {

/// The distinct point geometry infos of one point, in order of addition.
///
/// A point geometry info is an int whose meaning belongs to the geometry that wrote it, such as the
/// number of the STL triangle under the point; 0 means not set. A point on an edge of the geometry
/// has one for each side.
class GeomInfoList {
public:
  static constexpr int capacity = 100;

  void Init() { infos.clear(); }

  /// Adds the info unless it is already held. False when it is new and the list is full.
  [[nodiscard]] bool AddGeomInfo(int info) {
    if (std::find(begin(), end(), info) != end()) return true;
    if (Size() == capacity) return false;
    infos.push_back(info);
    return true;
  }

  int Size() const { return static_cast<int>(infos.size()); }
  /// Numbered from 1.
  int operator[](int i) const { return infos[i - 1]; }
  std::vector<int>::const_iterator begin() const { return infos.begin(); }
  std::vector<int>::const_iterator end() const { return infos.end(); }

private:
  std::vector<int> infos;
};

}  // namespace kelmor
