#pragma once

#include "interface/views/visual_scene.h"

namespace kelmor {

/// The view that the drawing area shows. Never null.
extern VisualScene* currentView;

/// Whether the mesh doctor's view stands in for the mesh view.
extern bool meshDoctorActive;

/// Sets `currentView` by the name in the view parameters and by what is loaded, and returns it.
/// An unknown name gives the plain view.
VisualScene& SelectCurrentView();

}  // namespace kelmor
