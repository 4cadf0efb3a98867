// The host header set names no CEF header.
#include "include/cef_base.h"
