#include "core/log_writer.h"
