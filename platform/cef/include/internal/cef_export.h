// Export markers of the CEF runtime module: its exports are visible when the runtime itself is built
// (BUILDING_CEF_SHARED); a module that uses them reaches them through the import layer, which binds
// each one late, so for it the marker adds nothing.
#pragma once

#if defined(BUILDING_CEF_SHARED)
#define CEF_EXPORT __attribute__((visibility("default")))
#else
#define CEF_EXPORT
#endif
#define CEF_CALLBACK
