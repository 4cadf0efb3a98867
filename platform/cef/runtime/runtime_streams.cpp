// Stream readers and writers over files, copied memory and application handlers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"

namespace fpcef {
namespace {

// One element size/count convention for every stream: n elements of size bytes.
size_t wholeElements(size_t bytes, size_t size) { return size ? bytes / size : 0; }

// An open file that reader and writer share the shape of: every call holds its lock.
class LockedFile {
 public:
  explicit LockedFile(FILE* f) : f_(f) {}
  ~LockedFile() { std::fclose(f_); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  template <class Fn>
  auto with(Fn fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    return fn(f_);
  }
  int seek(int64 offset, int whence) {
    return with([&](FILE* f) { return std::fseek(f, static_cast<long>(offset), whence); });
  }
  int64 tell() {
    return with([](FILE* f) { return static_cast<int64>(std::ftell(f)); });
  }

 private:
  std::mutex mutex_;
  FILE* f_;
};

class FileReader : public CefStreamReader {
 public:
  explicit FileReader(FILE* f) : file_(f) {}
  size_t Read(void* ptr, size_t size, size_t n) override {
    return file_.with([&](FILE* f) { return ptr ? std::fread(ptr, size, n, f) : 0; });
  }
  int Seek(int64 offset, int whence) override { return file_.seek(offset, whence); }
  int64 Tell() override { return file_.tell(); }
  int Eof() override {
    return file_.with([](FILE* f) { return std::feof(f) ? 1 : 0; });
  }
  bool MayBlock() override { return true; }

 private:
  LockedFile file_;
  FP_COUNTED_REFCOUNTING(FileReader, kStream);
};

class DataReader : public CefStreamReader {
 public:
  DataReader(const void* data, size_t size)
      : data_(static_cast<const char*>(data), static_cast<const char*>(data) + size) {}
  size_t Read(void* ptr, size_t size, size_t n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ptr || size == 0) return 0;
    const size_t count = std::min(n, wholeElements(data_.size() - pos_, size));
    std::memcpy(ptr, data_.data() + pos_, count * size);
    pos_ += count * size;
    return count;
  }
  int Seek(int64 offset, int whence) override {
    std::lock_guard<std::mutex> lock(mutex_);
    int64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64>(pos_) : static_cast<int64>(data_.size());
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    const int64 target = base + offset;
    if (target < 0 || target > static_cast<int64>(data_.size())) return -1;
    pos_ = static_cast<size_t>(target);
    return 0;
  }
  int64 Tell() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int64>(pos_);
  }
  int Eof() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return pos_ >= data_.size() ? 1 : 0;
  }
  bool MayBlock() override { return false; }

 private:
  std::mutex mutex_;
  std::vector<char> data_;
  size_t pos_ = 0;
  FP_COUNTED_REFCOUNTING(DataReader, kStream);
};

class HandlerReader : public CefStreamReader {
 public:
  explicit HandlerReader(CefRefPtr<CefReadHandler> h) : h_(h) {}
  size_t Read(void* ptr, size_t size, size_t n) override { return h_->Read(ptr, size, n); }
  int Seek(int64 offset, int whence) override { return h_->Seek(offset, whence); }
  int64 Tell() override { return h_->Tell(); }
  int Eof() override { return h_->Eof(); }
  bool MayBlock() override { return h_->MayBlock(); }

 private:
  CefRefPtr<CefReadHandler> h_;
  FP_COUNTED_REFCOUNTING(HandlerReader, kStream);
};

class FileWriter : public CefStreamWriter {
 public:
  explicit FileWriter(FILE* f) : file_(f) {}
  size_t Write(const void* ptr, size_t size, size_t n) override {
    return file_.with([&](FILE* f) { return ptr ? std::fwrite(ptr, size, n, f) : 0; });
  }
  int Seek(int64 offset, int whence) override { return file_.seek(offset, whence); }
  int64 Tell() override { return file_.tell(); }
  int Flush() override {
    return file_.with([](FILE* f) { return std::fflush(f); });
  }
  bool MayBlock() override { return true; }

 private:
  LockedFile file_;
  FP_COUNTED_REFCOUNTING(FileWriter, kStream);
};

class HandlerWriter : public CefStreamWriter {
 public:
  explicit HandlerWriter(CefRefPtr<CefWriteHandler> h) : h_(h) {}
  size_t Write(const void* ptr, size_t size, size_t n) override { return h_->Write(ptr, size, n); }
  int Seek(int64 offset, int whence) override { return h_->Seek(offset, whence); }
  int64 Tell() override { return h_->Tell(); }
  int Flush() override { return h_->Flush(); }
  bool MayBlock() override { return h_->MayBlock(); }

 private:
  CefRefPtr<CefWriteHandler> h_;
  FP_COUNTED_REFCOUNTING(HandlerWriter, kStream);
};

FILE* openFile(const CefString& name, const char* mode) {
  const std::string path = name.ToString();
  return path.empty() ? nullptr : std::fopen(path.c_str(), mode);
}

}  // namespace
}  // namespace fpcef

using namespace fpcef;

FP_CEF_ENTRY CefRefPtr<CefStreamReader> fpcef_stream_reader_for_file(const CefString& name) {
  FILE* f = openFile(name, "rb");
  return f ? new FileReader(f) : nullptr;
}
FP_CEF_ENTRY CefRefPtr<CefStreamReader> fpcef_stream_reader_for_data(void* data, size_t size) {
  if (!data && size) return nullptr;
  return new DataReader(data, size);
}
FP_CEF_ENTRY CefRefPtr<CefStreamReader> fpcef_stream_reader_for_handler(CefRefPtr<CefReadHandler> h) {
  return h ? new HandlerReader(h) : nullptr;
}
FP_CEF_ENTRY CefRefPtr<CefStreamWriter> fpcef_stream_writer_for_file(const CefString& name) {
  FILE* f = openFile(name, "wb");
  return f ? new FileWriter(f) : nullptr;
}
FP_CEF_ENTRY CefRefPtr<CefStreamWriter> fpcef_stream_writer_for_handler(CefRefPtr<CefWriteHandler> h) {
  return h ? new HandlerWriter(h) : nullptr;
}
