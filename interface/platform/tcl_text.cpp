/*
 * Converts texts between Tcl's encoding and the system's, and quotes them for Tcl lists.
 */
#include "interface/platform/tcl_text.h"

#include <tcl.h>

namespace kelmor {

std::string FromTcl(Tcl_Obj* text) {
  Tcl_DString converted;
  // A null encoding stands for the system's, and -1 reads up to the terminator.
  Tcl_UtfToExternalDString(nullptr, Tcl_GetString(text), -1, &converted);
  std::string result(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return result;
}

Tcl_Obj* ToTcl(std::string_view text) {
  Tcl_DString converted;
  Tcl_ExternalToUtfDString(nullptr, text.data(), static_cast<int>(text.size()), &converted);
  Tcl_Obj* result = Tcl_NewStringObj(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return result;
}

std::string AsListElement(const std::string& text) {
  int flags = 0;
  // The scan gives an upper bound without the terminator, hence the 1; the conversion returns the
  // true length. "a b" becomes "{a b}", with 5 characters.
  std::string element(Tcl_ScanElement(text.c_str(), &flags) + 1, '\0');
  element.resize(Tcl_ConvertElement(text.c_str(), element.data(), flags));
  return element;
}

}  // namespace kelmor
