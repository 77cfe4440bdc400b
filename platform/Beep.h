#pragma once
// The system beep: an invalid key press or an impossible command. A hook may
// take it instead of the speaker (platform/SystemHooks.h).
namespace platform {

void Beep();

}  // namespace platform
