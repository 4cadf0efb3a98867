// CefRefPtr: the smart pointer that holds one reference to a reference-counted CEF object.
#pragma once

#include <cstddef>
#include <utility>

template <class T>
class CefRefPtr {
 public:
  typedef T element_type;

  CefRefPtr() : ptr_(nullptr) {}
  CefRefPtr(std::nullptr_t) : ptr_(nullptr) {}
  CefRefPtr(T* p) : ptr_(p) {
    if (ptr_) ptr_->AddRef();
  }
  CefRefPtr(const CefRefPtr& r) : CefRefPtr(r.ptr_) {}
  template <class U>
  CefRefPtr(const CefRefPtr<U>& r) : CefRefPtr(r.get()) {}
  CefRefPtr(CefRefPtr&& r) noexcept : ptr_(r.ptr_) { r.ptr_ = nullptr; }
  template <class U>
  CefRefPtr(CefRefPtr<U>&& r) noexcept : ptr_(r.release()) {}
  ~CefRefPtr() {
    if (ptr_) ptr_->Release();
  }

  T* get() const { return ptr_; }
  operator T*() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }

  // Gives up the reference without releasing it.
  T* release() {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }

  CefRefPtr& operator=(T* p) {
    // AddRef first, so assigning the held object to itself is harmless.
    if (p) p->AddRef();
    T* old = ptr_;
    ptr_ = p;
    if (old) old->Release();
    return *this;
  }
  CefRefPtr& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }
  CefRefPtr& operator=(const CefRefPtr& r) { return *this = r.ptr_; }
  template <class U>
  CefRefPtr& operator=(const CefRefPtr<U>& r) {
    return *this = r.get();
  }
  CefRefPtr& operator=(CefRefPtr&& r) noexcept {
    CefRefPtr(std::move(r)).swap(*this);
    return *this;
  }
  template <class U>
  CefRefPtr& operator=(CefRefPtr<U>&& r) noexcept {
    CefRefPtr(std::move(r)).swap(*this);
    return *this;
  }

  void swap(CefRefPtr& r) noexcept { std::swap(ptr_, r.ptr_); }

 private:
  T* ptr_;
};

template <class T, class U>
bool operator==(const CefRefPtr<T>& a, const CefRefPtr<U>& b) { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(const CefRefPtr<T>& a, const CefRefPtr<U>& b) { return a.get() != b.get(); }
template <class T>
bool operator==(const CefRefPtr<T>& a, std::nullptr_t) { return a.get() == nullptr; }
template <class T>
bool operator!=(const CefRefPtr<T>& a, std::nullptr_t) { return a.get() != nullptr; }

// A pointer that carries no reference: the object lives at least as long as the call.
template <class T>
using CefRawPtr = T*;
