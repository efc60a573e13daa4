#include "platform/host/host_loop.h"

namespace pc {
namespace {
// The loop on a virtual clock: a wait jumps to its end, nothing is shown and
// nothing sounds.
class HeadlessBackend : public HostLoop {
 public:
  explicit HeadlessBackend(double start_ms) : HostLoop(true), now_(start_ms) {}
  double now_ms() override { return now_; }

 private:
  bool take_events(bool) override { return false; }
  bool wait_for(double until_ms) override {
    if (until_ms > now_) now_ = until_ms;
    return false;
  }
  void show(const Adapter&, bool) override {}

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
