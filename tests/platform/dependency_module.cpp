// One link of a chain of modules for the dependency search of LoadLibraryExW: each level calls the
// next, so the linker records the next as needed.
#define FP_EXPORT extern "C" __attribute__((visibility("default")))

#if FP_DEPENDENCY_LEVEL == 2
FP_EXPORT int fpDependencyTwo() { return 2; }
#elif FP_DEPENDENCY_LEVEL == 1
extern "C" int fpDependencyTwo();
FP_EXPORT int fpDependencyOne() { return 10 + fpDependencyTwo(); }
#else
extern "C" int fpDependencyOne();
FP_EXPORT int fpDependent() { return 100 + fpDependencyOne(); }
#endif
