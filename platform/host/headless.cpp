#include "platform/host/backend.h"

namespace pc {
namespace {
class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(double start_ms) : now_(start_ms) {}
  double now_ms() override { return now_; }
  void wait_until(double ms, bool) override {
    if (ms > now_) now_ = ms;
  }
  void poll_events() override {}
  void present(const Adapter&) override {}
  void speaker(double, int) override {}

 private:
  double now_;
};
}  // namespace

std::unique_ptr<Backend> make_headless_backend(double start_ms) {
  return std::make_unique<HeadlessBackend>(start_ms);
}

#ifndef __EMSCRIPTEN__
// Without a page, a headless machine shows nothing.
std::unique_ptr<Backend> make_headless_page_backend(const WindowOptions&) { return nullptr; }
#endif
}  // namespace pc
