// The sample host's second part: the URL block policy with the signed sample rules and a local check
// server, shown as a table of decisions.
#pragma once

#include <windows.h>

namespace fpsuite {
class SuiteInstall;
}

// Prints the decisions; false (after saying why) when the rules, the module or the server are missing.
// library is the loaded frameport library, whose exported SetIntranet the host calls.
bool showUrlBlockPolicy(fpsuite::SuiteInstall& install, HMODULE library);
