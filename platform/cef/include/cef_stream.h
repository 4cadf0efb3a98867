// Streams (declared here for the drag data's file contents; the runtime's streams come later).
#pragma once

#include "include/cef_base.h"

class CefStreamReader;
class CefStreamWriter;
