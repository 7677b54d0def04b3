// Work that waits for the window's next frame to be on screen: the start sequence after the splash's first
// frame (so that its threads do not compete with the frame for the processor), the benchmark's marks.
#pragma once

#include <QObject>

#include <functional>

class QQuickWindow;

namespace NextFrame {

// The program's Qt Quick window, if there is one yet.
QQuickWindow* view();

// Runs `then` once, on the UI thread, when the window's next frame has been presented; with a `fallbackMs`
// of 0 or more, at the latest that long after (a window that is never drawn: hidden, or not mapped yet).
// Without a window, at once (on a later turn of the event loop). Dropped with `context`.
void then(QObject* context, std::function<void()> then, int fallbackMs = -1, QQuickWindow* window = view());

}  // namespace NextFrame
