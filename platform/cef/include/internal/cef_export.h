// Export markers of the CEF runtime module.
#pragma once

#define CEF_EXPORT __attribute__((visibility("default")))
#define CEF_CALLBACK
