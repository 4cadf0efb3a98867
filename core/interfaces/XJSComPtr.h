// XJSComPtr: the owning holder of one reference to a host interface.
#pragma once

#include <utility>

template <class I>
class XJSComPtr {
 public:
  XJSComPtr() = default;
  // Adopts the reference the caller holds.
  explicit XJSComPtr(I* p) : p_(p) {}
  XJSComPtr(const XJSComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  XJSComPtr(XJSComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ~XJSComPtr() {
    if (p_) p_->Release();
  }
  XJSComPtr& operator=(XJSComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  // A holder with a reference of its own to a borrowed pointer.
  static XJSComPtr retain(I* p) {
    if (p) p->AddRef();
    return XJSComPtr(p);
  }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Releases what is held and gives the out-parameter slot for a call that writes a new reference.
  I** put() {
    reset();
    return &p_;
  }
  void reset(I* p = nullptr) {
    I* old = p_;
    p_ = p;
    if (old) old->Release();
  }
  // Hands the reference on to the caller.
  I* detach() {
    I* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  I* p_ = nullptr;
};
