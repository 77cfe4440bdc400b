#pragma once
// Private to platform/: the window system's own events, handled from inside
// long work on the main thread (platform/Busy.h) apart from everything else
// the event loop would run.
//
// Qt's processEvents cannot do this with its flags alone: on Linux its event
// loop is GLib's, where ExcludeSocketNotifiers is not honoured, and no flag
// keeps back posted events (queued calls, zero-time timers, a window shown
// when idle), so the program's own code would run in the middle of the work.
// The loop's source of window system events ("[Qt] XcbEventSource" on X11,
// "[Qt] GUserEventSource" on the other platforms, the offscreen one of the
// tests included) is found once by its name, and for one pass of the loop it
// alone is made ready at the highest priority, so that GLib dispatches it and
// nothing else. It handles what the window system sent (drawing: exposes,
// which Qt answers by painting at once; the desktop's "are you still
// there?"; moves and resizes) and keeps the user's input queued until the
// work is done.
namespace platform::WindowSystemEvents {

// Handles the window system's pending events except the user's input. False
// (and nothing handled) where the event loop is not GLib's or its source of
// window system events cannot be found: the caller then leaves the screen as
// it is rather than run the program's code.
bool Handle();

}  // namespace platform::WindowSystemEvents
