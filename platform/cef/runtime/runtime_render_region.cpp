// Process messages that carry a memory region (CefSharedProcessMessageBuilder). Here the region's
// bytes cross the pipe inside the frame; the receiver reads its own read-only copy.
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_render.h"

namespace fpcef {
namespace {

// Regions larger than a frame can carry cannot be made.
constexpr size_t kMaxRegion = 64u * 1024u * 1024u;

using Bytes = std::shared_ptr<const std::string>;

class Region : public CefSharedMemoryRegion {
 public:
  explicit Region(Bytes bytes) : bytes_(std::move(bytes)) {}
  bool IsValid() override { return bytes_ != nullptr; }
  size_t Size() override { return bytes_ ? bytes_->size() : 0; }
  const void* Memory() override { return bytes_ ? bytes_->data() : nullptr; }

 private:
  const Bytes bytes_;  // the mapping stays while a region object holds it
  IMPLEMENT_REFCOUNTING(Region);
};

class RegionMessage : public CefProcessMessage {
 public:
  RegionMessage(const CefString& name, Bytes bytes) : name_(name), bytes_(std::move(bytes)) {}
  bool IsValid() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_ != nullptr;
  }
  bool IsReadOnly() override { return true; }
  CefRefPtr<CefProcessMessage> Copy() override { return nullptr; }  // a region is not copied
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return nullptr; }
  CefRefPtr<CefSharedMemoryRegion> GetSharedMemoryRegion() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_ ? new Region(bytes_) : nullptr;
  }
  // Sending takes the region: this message is invalid from then on.
  Bytes take() {
    std::lock_guard<std::mutex> lock(mutex_);
    Bytes out;
    out.swap(bytes_);
    return out;
  }
  Bytes bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

 private:
  const CefString name_;
  std::mutex mutex_;
  Bytes bytes_;  // guarded by mutex_; null once sent
  FP_COUNTED_REFCOUNTING(RegionMessage, kProcessMessage);
};

// Not thread-safe, as CEF's: one thread at a time.
class Builder : public CefSharedProcessMessageBuilder {
 public:
  Builder(const CefString& name, size_t size) : name_(name) {
    if (!name.empty() && size > 0 && size <= kMaxRegion) bytes_.reset(new std::string(size, '\0'));
  }
  bool IsValid() override { return bytes_ != nullptr; }
  size_t Size() override { return bytes_ ? bytes_->size() : 0; }
  void* Memory() override { return bytes_ ? &(*bytes_)[0] : nullptr; }
  CefRefPtr<CefProcessMessage> Build() override {
    if (!bytes_) return nullptr;
    Bytes done(bytes_.release());
    return new RegionMessage(name_, done);
  }

 private:
  const CefString name_;
  std::unique_ptr<std::string> bytes_;
  IMPLEMENT_REFCOUNTING(Builder);
};

}  // namespace

CefRefPtr<CefProcessMessage> TakeForSending(CefRefPtr<CefProcessMessage> message) {
  if (auto* region = dynamic_cast<RegionMessage*>(message.get())) {
    Bytes bytes = region->take();
    return bytes ? new RegionMessage(region->GetName(), bytes) : nullptr;
  }
  return TransferProcessMessage(message);
}

bool RegionBytesOf(CefRefPtr<CefProcessMessage> message, std::string* out) {
  auto* region = dynamic_cast<RegionMessage*>(message.get());
  Bytes bytes = region ? region->bytes() : nullptr;
  if (!bytes) return false;
  *out = *bytes;
  return true;
}

CefRefPtr<CefProcessMessage> CreateRegionMessage(const CefString& name, const std::string& bytes) {
  if (name.empty() || bytes.empty()) return nullptr;
  return new RegionMessage(name, std::make_shared<const std::string>(bytes));
}

}  // namespace fpcef

using namespace fpcef;

FP_CEF_ENTRY CefRefPtr<CefSharedProcessMessageBuilder> fpcef_shared_process_message_builder_create(
    const CefString& name, size_t size) {
  return new Builder(name, size);
}
