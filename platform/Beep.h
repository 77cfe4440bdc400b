#pragma once
// The system beep: an invalid key press or an impossible command. Every beep
// is counted so tests can see that one happened.
namespace platform {

void Beep();

// Test seam: beeps since the process started or the last reset.
int BeepCount();
void ResetBeepCount();

}  // namespace platform
