// A frame object of the host's own, for code that takes the host-facing frame interface: it answers
// its identifier, main-frame flag and URL; every other call does nothing. It lives on the stack, so
// its count is only observed.
#pragma once

#include <cstdint>

#include "../bridge/test_host_objects.h"

class HostFrame final : public TestHostFrame {
 public:
  explicit HostFrame(int64_t id, bool isMain = true, const QString& url = QString())
      : id_(id), isMain_(isMain), url_(url) {}
  bool IsValid() override { return true; }
  bool IsMain() override { return isMain_; }
  int64_t GetIdentifier() override { return id_; }
  QString GetURL() override { return url_; }

 private:
  int64_t id_;
  bool isMain_;
  QString url_;
};
