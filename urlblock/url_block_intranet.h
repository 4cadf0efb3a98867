// The process-wide intranet switch: on, the URL block policy allows everything.
#pragma once

bool urlBlockIntranet();
