#include "foundation/flags/flags.h"

#include "foundation/messages/messages.h"
#include "foundation/text/numbers.h"

namespace kelmor {

void Flags::SetCommandLineFlag(std::string_view argument) {
  if (!argument.starts_with('-')) {
    *errorOut << "flag must start with '-'" << std::endl;
    return;
  }
  argument.remove_prefix(1);
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) {
    SetFlag(argument);
    return;
  }
  const std::string_view name = argument.substr(0, equals);
  const std::string_view value = argument.substr(equals + 1);
  const auto [number, length] = LeadingReal(value);
  if (length > 0) SetFlag(name, number);
  if (length == 0 || length < value.size()) SetFlag(name, value);
}

std::string Flags::GetStringFlag(std::string_view name, std::string_view fallback) const {
  const std::string* text = stringFlags.Find(name);
  return text != nullptr ? *text : std::string(fallback);
}

double Flags::GetNumFlag(std::string_view name, double fallback) const {
  const double* number = numberFlags.Find(name);
  return number != nullptr ? *number : fallback;
}

const Array<double>& Flags::GetNumListFlag(std::string_view name) const {
  static const Array<double> none;
  const Array<double>* numbers = numberListFlags.Find(name);
  return numbers != nullptr ? *numbers : none;
}

void Flags::PrintFlags(std::ostream& out) const {
  for (const int i : stringFlags.Indices()) {
    out << stringFlags.GetName(i) << " = " << stringFlags.Get(i) << '\n';
  }
  for (const int i : numberFlags.Indices()) {
    out << numberFlags.GetName(i) << " = " << numberFlags.Get(i) << '\n';
  }
  for (const int i : defineFlags.Indices()) out << defineFlags.GetName(i) << '\n';
  out.flush();
}

}  // namespace kelmor
