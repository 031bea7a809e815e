#pragma once

#include <QByteArray>

#include <functional>

namespace trunc32 {

// Runs draw in a child process of its own, on Qt's offscreen platform, and returns what it drew.
// Painting text loads the font machinery, whose parse of its configuration overflows a small stack
// and fails by a signal in a small address space: in the child that ends the picture, never the
// run. The child paints on a thread with a stack of its own size, so a small stack limit does not
// stop it. Raises Exception with the reason when the child could not draw: draw's own error, or
// the signal that ended it. The caller's application must be a core one, which the child replaces.
QByteArray PaintInChild(const std::function<QByteArray()>& draw);

} // namespace trunc32
