#pragma once

#include <GL/gl.h>

#include <optional>
#include <utility>

namespace kelmor {

/// A drawing that OpenGL remembers, and that is recorded anew only when what it depends on changes.
/// `Key` holds all of that, and is compared with `==`.
///
/// The list is never deleted: the views outlive the OpenGL context, which takes its lists with it.
template <typename Key>
class DisplayList {
public:
  /// Records `draw()` unless it was last recorded for this key, and returns the list's name.
  template <typename Drawing>
  GLuint Build(Key key, const Drawing& draw) {
    if (recordedFor != key) {
      if (name == 0) name = glGenLists(1);
      glNewList(name, GL_COMPILE);
      draw();
      glEndList();
      recordedFor = std::move(key);
    }
    return name;
  }

  /// Builds the list and replays it.
  template <typename Drawing>
  void Draw(Key key, const Drawing& draw) {
    glCallList(Build(std::move(key), draw));
  }

private:
  GLuint name = 0;
  std::optional<Key> recordedFor;
};

}  // namespace kelmor
