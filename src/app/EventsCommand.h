#pragma once
// `emberfrost events [--data-dir DIR] [--json] [--tail N]`: prints what the game reported to the local
// analytics and user-acquisition stand-ins (events.db in the data directory), oldest first.
#include "app/App.h"

#include <iosfwd>

namespace emberfrost::app {

// Returns the exit status: 0, or 1 after one message on `err` when there is no readable events file.
int RunEvents(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace emberfrost::app
