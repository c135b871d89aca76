// The target's half of interruption.h: the handler itself.
#pragma once

namespace kestrune::cli {

// From now on an interruption runs cleanup, then ends the process as it
// would have ended it; null restores the usual ending. An interruption that
// the process was started to ignore stays ignored.
void HandleInterruptions(void (*cleanup)());

}  // namespace kestrune::cli
