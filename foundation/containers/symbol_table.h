#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "foundation/containers/array.h"

namespace kelmor {

/// Names numbered from 1 in the order they were added.
class NameTable {
public:
  int Size() const { return names.Size(); }
  const std::string& operator[](int i) const { return names[i]; }

  /// The number of the first entry with this name, 0 when there is none.
  int Index(std::string_view name) const {
    const auto found = positions.find(name);
    return found == positions.end() ? 0 : found->second;
  }

  int Append(std::string_view name) {
    const int position = names.Append(std::string(name));
    positions.emplace(names.Last(), position);
    return position;
  }

  void DeleteAll() { *this = {}; }

private:
  Array<std::string> names;
  std::map<std::string, int, std::less<>> positions;
};

/// Values reached by name, or by their number in the order the names were first set.
template <typename T>
class SymbolTable {
public:
  int Size() const { return values.Size(); }
  IndexRange Indices() const { return values.Indices(); }

  /// The number of the name, 0 when it is absent.
  int Index(std::string_view name) const { return names.Index(name); }
  bool Used(std::string_view name) const { return Index(name) != 0; }

  /// A name that is present keeps its number, which is returned.
  int Set(std::string_view name, T value) {
    if (const int i = Index(name)) {
      values[i] = std::move(value);
      return i;
    }
    names.Append(name);
    return values.Append(std::move(value));
  }

  /// Null when the name is absent.
  T* Find(std::string_view name) {
    const int i = Index(name);
    return i != 0 ? &values[i] : nullptr;
  }
  const T* Find(std::string_view name) const {
    const int i = Index(name);
    return i != 0 ? &values[i] : nullptr;
  }

  /// An absent name gives the first value; on an empty table that is a reported range error.
  const T& Get(std::string_view name) const { return values.Get(std::max(Index(name), 1)); }

  T& Get(int i) { return values[i]; }
  const T& Get(int i) const { return values[i]; }
  const std::string& GetName(int i) const { return names[i]; }

  void DeleteAll() {
    names.DeleteAll();
    values.DeleteAll();
  }

  auto begin() const { return values.begin(); }
  auto end() const { return values.end(); }

private:
  NameTable names;
  Array<T> values;
};

}  // namespace kelmor
