#pragma once
// Private to platform/: one running program per document. The first process
// to launch on a document claims it; a later launch on the same document
// (the same file once links are followed), whatever its environment, finds
// the claim, hands its file arguments to the running process and ends.
//
// The claim is a listening socket in Linux's abstract socket namespace,
// named from the user id and the document's real path. It needs no file and
// no environment variable (two launches agree on it with or without
// XDG_RUNTIME_DIR, with any TMPDIR), the kernel lets only one process hold
// the name, and it lets go of it when the process ends, however it ends, so
// a crashed owner's claim is taken over at once. Abstract sockets carry no
// file permissions: each side checks the other's user id instead, so a
// process of another user neither answers a launch nor is answered.
#include <functional>
#include <string>
#include <vector>

namespace platform::InstanceClaim {

using LaterLaunch = std::function<void(const std::vector<std::string>& fileArguments)>;

// Claims the document at `documentPath` for this process. True: this
// process runs the program on it; `laterLaunch` then runs on the main
// thread, from the event loop, with the file arguments of each later launch
// on the same document (made absolute against that launch's working
// folder). False: a process of this user runs the program on the document
// and has taken `fileArguments`; this one should end.
// Where no claim can be made (the name is held by another user, a running
// process that does not answer within a few seconds), the answer is true:
// a launch is never blocked for long.
bool Claim(const std::string& documentPath, const std::vector<std::string>& fileArguments,
           LaterLaunch laterLaunch);

}  // namespace platform::InstanceClaim
