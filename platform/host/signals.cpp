// SIGTERM, SIGINT and SIGHUP end the running program through its normal end
// (files closed, the cycle told), never in the middle of a write.
#include <signal.h>

#include "platform/host/backend.h"

namespace pc {
namespace {

volatile sig_atomic_t g_stop_signal = 0;

void note_stop_signal(int number) {
  if (g_stop_signal == 0) g_stop_signal = number;
}

}  // namespace

int stop_signal() { return g_stop_signal; }

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in progress returns, so the machine looks soon.
  action.sa_flags = 0;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

}  // namespace pc
