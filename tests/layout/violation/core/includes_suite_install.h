// A test helper of the suite stand-ins, found flat on a test's include root, is not a product include.
#include <suite_install.h>
