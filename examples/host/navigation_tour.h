// The sample host's tour of the URL block policy on real navigations: a browser made through the
// service, a handful of URLs at the block levels a host client reports, and for each the policy's
// decision, what the host client was told and what the desktop's browser was asked to open; then the
// report events the suite's data-collection module received.
#pragma once

#include "core/interfaces/jsapi_host.h"

namespace fpsuite {
class SuiteInstall;
}

// Runs the tour on service, which must be ready (CEF initialised), and prints as it goes. It first lays
// out what it needs in install (the signed sample rules, the data-collection module, a URL handler for
// the desktop's browser): call it before the process's first navigation, which fixes the rules and the
// data-collection module for the process's life.
void showNavigationTour(IJSApiCefService* service, fpsuite::SuiteInstall& install);
