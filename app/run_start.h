#pragma once
// The start of a run as the desktop and the page both make it: the script it plays, its event
// log, and the game launched on the view of the --screen size. Each host adds what is its own
// (the desktop's folder checks and lock, the page's folders in IndexedDB) around these.

#include <memory>
#include <optional>
#include <string>

#include "event_log_writer.h"
#include "game_entry.h"
#include "options.h"
#include "script.h"

namespace app {

// The script of --script, or the demo's with --autoplay (not with --demo); none otherwise. False,
// with the reason on standard error, when it cannot be read.
bool loadRunScript(const Options& options, std::optional<Script>& script);

// The --events log, when one is asked for. False, with the reason on standard error, when it
// cannot be opened.
bool openRunEventLog(const Options& options, std::unique_ptr<EventLogWriter>& eventLog);

// Seeds the random sources, sets the asset root and the view, and creates the application with
// its drawing surface's attributes; the writable folder is set before.
Application launchGame(const Options& options, const std::string& assetRoot);

}  // namespace app
