#include "door/console/status_line.h"

namespace cs {

// Placeholder until the status band, time limit and hot keys are built.
void RefreshStatusLine(Door&) {}

}  // namespace cs
