#pragma once

#include <string>
#include <string_view>

struct Tcl_Obj;

namespace kelmor {

// Tcl keeps its texts in an encoding of its own. File names, the command line and the console are
// in that of the system, and so is every text on the program's side.

std::string FromTcl(Tcl_Obj* text);
/// A new object that nobody holds yet.
Tcl_Obj* ToTcl(std::string_view text);

/// The text as one element of a Tcl list; a plain word stays as it is.
std::string AsListElement(const std::string& text);

}  // namespace kelmor
