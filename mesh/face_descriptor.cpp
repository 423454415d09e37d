/*
 * Formats the five numbers of a face descriptor, each after its label, and ends with a newline but
 * no flush.
 */
#include "mesh/face_descriptor.h"

#include <ostream>

namespace kelmor {

void PrintFaceDescriptor(std::ostream& out, const FaceDescriptor& face) {
  out << "surfnr = " << face.surfnr << ", domin = " << face.domin << ", domout = " << face.domout
      << ", tlosurf = " << face.tlosurf << ", pcprop = " << face.bcprop << '\n';
}

}  // namespace kelmor
