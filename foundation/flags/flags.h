#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "foundation/containers/array.h"
#include "foundation/containers/symbol_table.h"

namespace kelmor {

/// Named options of five kinds. The kinds are independent: one name may be set in several.
class Flags {
public:
  void SetFlag(std::string_view name) { defineFlags.Set(name, 1); }
  void SetFlag(std::string_view name, std::string_view text) {
    stringFlags.Set(name, std::string(text));
  }
  void SetFlag(std::string_view name, double number) { numberFlags.Set(name, number); }
  void SetFlag(std::string_view name, const Array<std::string>& texts) {
    stringListFlags.Set(name, texts);
  }
  void SetFlag(std::string_view name, const Array<double>& numbers) {
    numberListFlags.Set(name, numbers);
  }

  /// "-name" defines a flag. "-name=value" sets a number flag when the value begins with a number,
  /// and a string flag unless it is nothing but that number: "3d.vol" is both.
  void SetCommandLineFlag(std::string_view argument);

  void DeleteFlags() { *this = {}; }

  std::string GetStringFlag(std::string_view name, std::string_view fallback) const;
  double GetNumFlag(std::string_view name, double fallback) const;
  bool GetDefineFlag(std::string_view name) const { return defineFlags.Used(name); }
  /// Empty when there is no such list.
  const Array<double>& GetNumListFlag(std::string_view name) const;

  bool StringFlagDefined(std::string_view name) const { return stringFlags.Used(name); }
  bool NumFlagDefined(std::string_view name) const { return numberFlags.Used(name); }
  bool NumListFlagDefined(std::string_view name) const { return numberListFlags.Used(name); }

  /// One line for each string, number and define flag.
  void PrintFlags(std::ostream& out) const;

private:
  SymbolTable<std::string> stringFlags;
  SymbolTable<double> numberFlags;
  SymbolTable<int> defineFlags;
  SymbolTable<Array<std::string>> stringListFlags;
  SymbolTable<Array<double>> numberListFlags;
};

/// The arguments of the program.
inline Flags commandLineFlags;

}  // namespace kelmor
