#pragma once

#include "door/base/door.h"

namespace cs {

// Sysop chat with the caller (Alt-C); gives the chat's time back to the caller.
void SysopChat(Door& door);

}  // namespace cs
