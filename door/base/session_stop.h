#pragma once

namespace cs {

// Thrown by any part of the door to stop the session. Only the session's frame (RunDoor)
// catches it; it then runs the end once: the settle notice or the carrier-loss text, the
// port released, the credits, the end lines in cs.log. Whatever the thrower had to show or
// log before stopping it shows and logs itself.
struct SessionStop {};

}  // namespace cs
