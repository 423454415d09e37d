#include "stl/doctor/doctor_state.h"

#include "foundation/messages/messages.h"

namespace kelmor {

void STLDoctorState::Reset(int trigCount) {
  markedtrigs.Assign(trigCount, 0);
  vicinitymarks.Assign(trigCount, 1);
  selectedmultiedge.Clear();
}

bool STLDoctorState::IsMarkedTrig(int trig) const {
  if (markedtrigs.InRange(trig)) return markedtrigs[trig] != 0;
  PrintSystemError("In STLGeometry::IsMarkedTrig");
  return false;
}

void STLDoctorState::SetMarkedTrig(int trig, int mark) {
  if (markedtrigs.InRange(trig)) {
    markedtrigs[trig] = mark;
  } else {
    PrintSystemError("In STLGeometry::SetMarkedTrig");
  }
}

bool STLDoctorState::Vicinity(int trig) const {
  if (vicinitymarks.InRange(trig)) return vicinitymarks[trig] != 0;
  PrintSystemError("In STLGeometry::Vicinity");
  return false;
}

void STLDoctorState::ClearMarkedTrigs() { markedtrigs.FillZero(); }

}  // namespace kelmor
