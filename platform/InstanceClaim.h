#pragma once
// Private to platform/: one running program per document. The first process
// to launch on a document claims it; a later launch on the same document,
// however it reaches the file (a symbolic link, a hard link, a bind-mounted
// folder) and whatever its environment, finds the claim, hands its file
// arguments to the running process and ends.
//
// A claim is a listening socket in Linux's abstract socket namespace, named
// from the user id and a key of the document. It needs no file and no
// environment variable (two launches agree on it with or without
// XDG_RUNTIME_DIR, with any TMPDIR), the kernel lets only one process hold
// a name, and it lets go of it when the process ends, however it ends, so a
// crashed owner's claim is taken over at once. Abstract sockets carry no
// file permissions: each side checks the other's user id instead, so a
// process of another user neither answers a launch nor is answered.
//
// Two keys name one document, each a claim of its own: the file's identity
// (device and inode), the same through every path to the file, once the
// file exists; and its place (the identity of the folder it lies in, links
// followed, and its name), which serves before the file is made and is the
// same through a bind mount of the folder. A launch takes every key it can
// name, the identity first, so that two launches never wait on each other.
#include <functional>
#include <string>
#include <vector>

namespace platform::InstanceClaim {

using LaterLaunch = std::function<void(const std::vector<std::string>& fileArguments)>;

enum class Outcome {
    // This process runs the program on the document.
    Claimed,
    // A process of this user runs the program on the document and has taken
    // the file arguments: this one ends.
    HandedOver,
    // A process of this user holds the document but did not answer within
    // the wait (stopped, or busy): this one must not run beside it.
    NotAnswering,
};

// Claims the document at `documentPath` for this process. On Claimed,
// `laterLaunch` runs on the main thread, from the event loop, with the file
// arguments of each later launch on the same document (made absolute
// against that launch's working folder).
// Where a claim cannot be had at all (no socket, the name held by another
// user, or by something that refuses connections, as a crashed owner's
// leftover would), the answer is Claimed: a launch is never blocked by what
// is not a running program of this user.
Outcome Claim(const std::string& documentPath, const std::vector<std::string>& fileArguments,
              LaterLaunch laterLaunch);

// Takes the later launches waiting on the claim and answers them (the file
// arguments are carried out from the event loop, as always): for long work
// on the main thread, which keeps the event loop from serving the claim
// (platform/Busy.h). Does nothing without a claim.
void AnswerWaiting();

// Claims the identity of the document as it now is, for a process that
// holds the claim: after the launch has made the document, or replaced it
// by an upgraded one. An identity held before and no longer the document's
// is let go. Does nothing without a claim.
void ClaimDocumentIdentity();

}  // namespace platform::InstanceClaim
