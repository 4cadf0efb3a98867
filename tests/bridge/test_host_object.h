// The test's host class of each host interface (TestHostOf, filled in by test_host_objects.h), over the
// counting IUnknown of support/host_object.h.
#pragma once

#include "../support/host_object.h"

template <class Interface>
struct TestHostOf;

// A host object that is nothing but IUnknown (V8 user data).
class TestHostUnknown : public TestHostObject<IUnknown> {};
template <>
struct TestHostOf<IUnknown> {
  using type = TestHostUnknown;
};
