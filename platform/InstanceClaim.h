#pragma once
// Private to platform/: one running program per user. The first process
// claims the program (a lock file with the owner's process id, and a local
// socket beside it, in the user's private runtime folder); a later launch
// finds the claim, asks the running process to bring its windows forward
// and ends. A claim left by a process that no longer runs (a crash) is
// taken over, so it never blocks a launch.
#include <functional>

namespace platform::InstanceClaim {

// Claims the program for this process. True: this process runs the
// program; `laterLaunch` then runs (on the main thread) each time another
// launch asks it to come forward. False: another process of this user runs
// the program and has brought its windows forward; this one should end.
// Where no claim can be made (no private folder, a running process that does
// not answer), the answer is true: a launch is never blocked.
bool Claim(std::function<void()> laterLaunch);

}  // namespace platform::InstanceClaim
