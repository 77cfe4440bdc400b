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
// there?"; moves and resizes) and leaves the user's input where it is.
//
// The user's input that comes meanwhile (keys, clicks, the pointer's moves,
// a window's close box) is for a program that was not there to take it: on
// X11 it is dropped as it reaches Qt, and so is all that the window system
// made of it until the work ended (DropInput), however late Qt reads it.
namespace platform::WindowSystemEvents {

// Handles the window system's pending events except the user's input. False
// (and nothing handled) where the event loop is not GLib's or its source of
// window system events cannot be found: the caller then leaves the screen as
// it is rather than run the program's code.
bool Handle();

// While on, the user's input is dropped as it reaches Qt, never handed to a
// window. Turned off, it goes on being dropped until all the input the
// window system had made by then has reached Qt: a mark sent through the
// window system comes back behind it. Only on X11; elsewhere nothing.
void DropInput(bool on);

}  // namespace platform::WindowSystemEvents
