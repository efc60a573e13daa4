// The machine as a whole: setting it up from the driver's options and the
// environment, running a program, the program's clock, and letting time pass
// across the devices.
#include "platform/machine/machine.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace pc {
namespace {

// Above this much charged time that the real clock has not yet caught up
// with, a window waits so that frames and keys keep coming.
constexpr double kWindowCatchUpMs = 2.0;
// The longest a window's wait for a key lasts before the machine looks at
// its stop signal and its ticks again.
constexpr double kKeyWaitWakeMs = 250.0;
// How far a window's clock may run ahead of the host's through halts passed
// unwaited. choices: [halts-run-ahead]
constexpr double kRunAheadMs = 1000.0;

std::unique_ptr<Machine>& machine_slot() {
  static std::unique_ptr<Machine> slot;
  return slot;
}

std::unique_ptr<Machine> new_headless_machine() {
  auto m = std::make_unique<Machine>();
  m->backend = make_headless_backend(0);
  m->headless = true;
  clear_adapter(m->adapter, 3);
  return m;
}

const char* signal_name(int number) {
  switch (number) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

// A stop signal ends the program by its normal end, and every later one at
// once; said once.
int stop_status() {
  const int number = stop_signal();
  if (number == 0) return 0;
  static bool said = false;
  if (!said) {
    said = true;
    transcript_end_line();
    std::fprintf(stderr, "zun: stopped by %s\n", signal_name(number));
  }
  return 128 + number;
}

void end_if_stopped() {
  if (const int status = stop_status()) exit_program(status);
}

// Reads the ZUN_ variables into m, where the given options do not say;
// false (with the message given) when a program must not start.
bool configure(Machine& m, bool allow_window) {
  const GivenOptions& given = m.given;
  const MachineOptions& options = given.options;
  const char* headless = std::getenv("ZUN_HEADLESS");
  m.headless = true;
  if (const char* shots = std::getenv("ZUN_SHOTS"); shots && *shots) m.script.shots_dir = shots;
  if (!options.shots_dir.empty()) m.script.shots_dir = options.shots_dir;
  if (allow_window && !options.headless && !(headless && std::string(headless) == "1")) {
    WindowOptions window_options = given.window;
    window_options.shots_dir = m.script.shots_dir;
    std::unique_ptr<Backend> window = make_window_backend(window_options);
    if (window) {
      m.backend = std::move(window);
      m.headless = false;
    } else {
      std::fprintf(stderr, "zun: no window could be opened; running headless\n");
    }
  }
  if (allow_window && m.headless) {
    if (std::unique_ptr<Backend> page = make_headless_page_backend(given.window))
      m.backend = std::move(page);
  }
  const double start_ms = m.backend->now_ms();
  m.charged_until_ms = start_ms;
  m.program_start_ms = start_ms;
  m.script.last_arrival_ms = start_ms;
  if (!start_clock(m.clock, start_ms, m.headless)) return false;

  if (const char* printer = std::getenv("ZUN_PRINTER"); printer && *printer) {
    m.printer.set_destination(printer);
  }
  if (!options.printer_path.empty()) m.printer.set_destination(options.printer_path);
  if (const char* log = std::getenv("ZUN_SOUND_LOG"); log && *log) {
    m.speaker.log.file = std::fopen(m.files.in_play_folder(log).c_str(), "w");
    if (!m.speaker.log.file) {
      std::fprintf(stderr, "zun: cannot write the sound log %s\n", log);
      return false;
    }
  }
  if (!options.keys_file.empty()) {
    m.script.items = given.script;
  } else if (const char* keys = std::getenv("ZUN_KEYS"); keys && *keys) {
    std::string error;
    if (!read_key_script(keys, m.files.in_play_folder(keys), m.script.items, error)) {
      std::fprintf(stderr, "zun: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

void start_program(Machine& m) {
  m.program_start_ms = machine_now_ms();
  m.timer.restart();
  // Keys typed ahead stay in the BIOS buffer for the next program, as on
  // the PC; only the program's own console input starts afresh.
  reset_console_input();
  m.script.idle_since_ms = -1;
  reset_speaker();
  set_video_mode(3);
  meet_host();
  m.backend->program_started();
}

void end_program(Machine& m) {
  // The screen the program ends on, which a page still shows once the game has ended.
  meet_host();
  m.backend->present(m.adapter);
  transcript_end_line();
  if (m.timer.user_timer_hooked()) {
    std::fprintf(stderr, "warning: interrupt 1Ch still hooked at program end\n");
    m.timer.unhook_user_timer();
  }
  speaker_off_at_end();
  m.printer.end_program();
  // What the program left open for writing is dropped, as a cut-off write.
  m.files.drop_open_files();
  std::fflush(stdout);
}

}  // namespace

Machine::~Machine() {
  // A process that ends without run_program's own end still shows its last words.
  const Transcript& transcript = console.transcript;
  if (!transcript.kept_in_memory && !transcript.line.empty())
    std::fprintf(stdout, "%s\n", transcript.line.c_str());
}

Machine& machine() {
  std::unique_ptr<Machine>& slot = machine_slot();
  if (!slot) slot = new_headless_machine();
  return *slot;
}

int run_program(int argc, char** argv, ProgramEntry entry) {
  Machine& m = machine();
  if (!m.environment_read) {
    m.environment_read = true;
    catch_stop_signals();
    if (!configure(m, true)) m.setup_status = 2;
  }
  if (m.setup_status != 0) return m.setup_status;
  if (const int status = stop_status()) return status;
  start_program(m);
  int code = 0;
  try {
    code = entry(argc, argv);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (...) {
    end_program(m);
    throw;
  }
  end_program(m);
  return code;
}

void exit_program(int code) { throw ProgramExit{code}; }

void tell_player(const std::string& text) {
  meet_host();
  machine().backend->tell_player(text);
}

bool set_machine_options(const MachineOptions& options, std::string* error) {
  auto refuse = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  Machine& m = machine();
  if (m.environment_read && !m.capture) {
    return refuse("the machine options are set before the first program runs");
  }
  GivenOptions given;
  given.options = options;
  if (options.scale < 0 || options.scale > kLargestWindowScale) {
    return refuse("the window scale must be 0 to " + std::to_string(kLargestWindowScale) +
                  ", not " + std::to_string(options.scale));
  }
  if (options.volume > 100) {
    return refuse("the volume must be 0 to 100, not " + std::to_string(options.volume));
  }
  given.window.colour_set = options.colours.empty() ? 0 : find_colour_set(options.colours);
  if (given.window.colour_set < 0) {
    std::string names;
    for (const std::string& name : colour_set_names()) names += (names.empty() ? "" : ", ") + name;
    return refuse("there is no colour set \"" + options.colours + "\" (there are " + names + ")");
  }
  if (!options.keys_file.empty()) {
    std::string reason;
    if (!read_key_script(options.keys_file, options.keys_file, given.script, reason))
      return refuse(reason);
  }
  if (!options.shots_dir.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(options.shots_dir, failed);
    if (!std::filesystem::is_directory(options.shots_dir, failed)) {
      return refuse("cannot make the screenshot folder " + options.shots_dir);
    }
  }
  given.window.fullscreen = options.fullscreen;
  given.window.scale = options.scale;
  given.window.fill = options.fill;
  given.window.mute = options.mute;
  given.window.volume = options.volume < 0 ? 100 : options.volume;
  m.given = std::move(given);
  return true;
}

// ---------------------------------------------------------------------------
// Time

double machine_now_ms() {
  Machine& m = machine();
  if (m.headless) return m.backend->now_ms();
  return std::max(m.backend->now_ms(), m.charged_until_ms);
}

double program_now_ms() { return machine_now_ms() - machine().program_start_ms; }

long milliseconds_since_start() { return static_cast<long>(std::floor(program_now_ms())); }

namespace {

double next_tick_ms() {
  const Machine& m = machine();
  return m.timer.next_tick_ms(m.program_start_ms);
}

void fire_tick() { machine().timer.fire_tick(); }

void backend_wait(double ms) {
  Machine& m = machine();
  if (ms > m.backend->now_ms()) m.backend->wait_until(ms, false);
}

// The earliest of the timer tick, the timed script item and the tone
// boundary to come: the next moment at which the machine has work.
double next_event_ms() {
  return std::min({next_tick_ms(), next_timed_script_ms(), next_tone_ms()});
}

// Lets time pass to target, firing the ticks, the timed script items and the
// tone boundaries due on the way in their order.
void pass_time_to(double target) {
  Machine& m = machine();
  for (;;) {
    end_if_stopped();
    const double tick = next_tick_ms();
    const double script = next_timed_script_ms();
    const double tone = next_tone_ms();
    const double next = std::min({tick, script, tone});
    if (next > target) break;
    backend_wait(next);
    if (tick <= script && tick <= tone) {
      fire_tick();
    } else if (tone <= script) {
      play_due_tones(tone);
    } else {
      deliver_script(false);
    }
  }
  if (m.headless) backend_wait(target);
}

}  // namespace

void charge_ms(double ms) {
  Machine& m = machine();
  if (!(ms > 0)) return;
  end_if_stopped();
  ++m.clock.time_passages;
  const double real_now = m.backend->now_ms();
  if (m.headless) {  // every charge is virtual time at once
    pass_time_to(real_now + ms);
    return;
  }
  meet_host();
  // A window lets real time catch up with the charges in steps, so that it
  // keeps showing frames and taking keys while a program counts loops.
  const double target = std::max(real_now, m.charged_until_ms) + ms;
  if (target - real_now > kWindowCatchUpMs) {
    // What was charged before stays counted, so the clock never runs back.
    m.backend->present(m.adapter);
    pass_time_to(target);
    backend_wait(target);
    m.charged_until_ms = target;
    m.backend->poll_events();
  } else {
    m.charged_until_ms = target;
    pass_time_to(real_now);
  }
}

void spend_micros(double micros) { charge_ms(micros / 1000.0); }

void spend_loop_iterations(long n) {
  if (n > 0) charge_ms(static_cast<double>(n) * kEmptyLoopIterationMicros / 1000.0);
}

namespace {

// A window's halt: the screen shown, then a wait until target or input, then
// every tick, tone and script item due by then.
void wait_for_event(double target) {
  Machine& m = machine();
  m.backend->present(m.adapter);
  if (target > m.backend->now_ms()) m.backend->wait_until(target, true);
  m.backend->poll_events();
  pass_time_to(m.backend->now_ms());
}

// A halt that follows a halt, the program having shown the outside nothing
// in between, waits only for the next tick: it sees no key until it looks,
// and a key that would have woken it sooner only sends it back to its wait.
// Such a halt may pass at once when the tick comes before any tone or script
// item and the host has nothing to do: the clock runs ahead (ahead), the
// tick fires, and the next thing the outside sees waits for the host's clock
// to catch up (meet_host). A page then wakes at what the program shows and
// where it looks, not at every tick. What the program drew since the last
// halt is shown at the moment it was drawn. choices: [halts-run-ahead]
bool passed_unwaited(double target) {
  Machine& m = machine();
  const double tick = next_tick_ms();
  if (!m.halted_last || tick >= next_timed_script_ms() || tick >= next_tone_ms() ||
      target - m.backend->now_ms() > kRunAheadMs) {
    return false;
  }
  if (!m.backend->at_rest(m.adapter)) {
    meet_host();
    m.backend->present(m.adapter);
    m.backend->poll_events();  // the frame goes out now, if the screen's pace allows
    if (!m.backend->at_rest(m.adapter)) return false;
  }
  m.charged_until_ms = std::max(m.charged_until_ms, target);
  m.ahead = true;
  fire_tick();
  return true;
}

}  // namespace

void meet_host() {
  Machine& m = machine();
  m.halted_last = false;
  if (!m.ahead) return;
  m.ahead = false;
  if (m.charged_until_ms > m.backend->now_ms()) m.backend->wait_until(m.charged_until_ms, false);
}

void halt() {
  Machine& m = machine();
  end_if_stopped();
  ++m.clock.time_passages;
  const double target = next_event_ms();
  if (m.headless) {
    m.backend->present(m.adapter);  // only a page shows it
    pass_time_to(target);
    return;
  }
  if (!passed_unwaited(target)) {
    meet_host();
    wait_for_event(target);
  }
  m.halted_last = true;
}

void halt_until_key() {
  Machine& m = machine();
  if (m.headless) {
    halt();
    return;
  }
  end_if_stopped();
  ++m.clock.time_passages;
  meet_host();
  // Nothing the program does can run while it waits for a key, so the ticks
  // of the wait are fired together when it ends: a page or a window then
  // wakes for keys, tones and script items, not 18 times a second.
  const double target =
      std::min({next_timed_script_ms(), next_tone_ms(), m.backend->now_ms() + kKeyWaitWakeMs});
  wait_for_event(target);
}

// ---------------------------------------------------------------------------

namespace testing {

void reset() {
  std::unique_ptr<Machine>& slot = machine_slot();
  // What a driver chose stays chosen, as for a process's next program.
  GivenOptions given = slot ? std::move(slot->given) : GivenOptions{};
  slot = new_headless_machine();
  Machine& m = machine();
  m.given = std::move(given);
  m.environment_read = true;
  m.capture = true;
  m.console.transcript.kept_in_memory = true;
  m.speaker.log.kept_in_memory = true;
}

void use_window_backend(std::unique_ptr<Backend> backend) {
  Machine& m = machine();
  m.backend = std::move(backend);
  m.headless = false;
}

void use_headless_backend(std::unique_ptr<Backend> backend) {
  machine().backend = std::move(backend);
}

bool reset_from_environment() {
  reset();
  Machine& m = machine();
  if (!configure(m, false)) m.setup_status = 2;
  return m.setup_status == 0;
}

bool set_key_script(const std::string& script, std::string* error) {
  Machine& m = machine();
  std::string message;
  std::vector<ScriptItem> items;
  if (!parse_key_script(script, items, message)) {
    if (error) *error = message;
    return false;
  }
  m.script.items = std::move(items);
  m.script.position = 0;
  m.script.last_arrival_ms = machine_now_ms();
  m.script.idle_since_ms = -1;
  return true;
}

std::string transcript() {
  Machine& m = machine();
  return m.console.transcript.kept + m.console.transcript.line;
}

std::string sound_log() { return machine().speaker.log.kept; }

}  // namespace testing

}  // namespace pc
