// Test controls are not product includes.
#include <fpwin_testing.h>
