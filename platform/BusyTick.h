#pragma once
// Private to platform/: the work's way to keep the busy cursor and window
// up (platform/Busy.h). Called often from inside long work (SQLite's
// progress calls, its copies of a whole database, the framework's long file
// copies); does nothing unless a Busy is alive and not paused
// (platform/BusyPause.h).
namespace platform {

void BusyTick();

}  // namespace platform
