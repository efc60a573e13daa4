// The host side of the machine, written once for every backend: frames
// paced and drawn only when the screen changed, host events taken while time
// passes, the speaker's changes fed to a sound output that rests and then
// stops in silence, and the clock. A backend is this loop plus its hooks:
// how to tell the time, wait and take events, show pixels and play samples.
// Private to platform/.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/speaker_model.h"

namespace pc {

// A screen shows at most 60 frames a second.
constexpr double kFrameMs = 1000.0 / 60.0;
// A notice over the picture stays this long unless a key comes first.
constexpr double kNoticeMs = 5000.0;
// A sound output rests (takes no samples) once the speaker has been silent
// this long and its last note has faded; a tune's rests between notes are
// shorter. A running output costs the player's processor even when silent.
constexpr double kAudioRestMs = 500.0;
// After this long a silence a resting output stops altogether: a resting
// sound card still wakes its thread for every buffer. Starting again costs
// the next note up to a buffer, so a game's short pauses keep it resting.
constexpr double kAudioStopMs = 2000.0;

// The speaker's changes on their way to a sound output's samples, and where
// on the program clock the output's next sample lies. The program pushes,
// the output's own thread fills; each call holds the feed's lock.
class SpeakerFeed {
 public:
  // The output takes rate samples a second and plays each change lag_ms
  // after its time; the speaker starts silent.
  void set_output(double rate, double lag_ms, int volume_percent);
  void set_volume(int volume_percent);
  // restart: the output was resting or stopped, so its next fill takes its
  // place on the clock afresh and the change starts on time.
  void push(SpeakerChange change, bool restart);
  // Drops the waiting changes and silences the speaker at once.
  void silence();
  // Nothing is waiting and the last note has faded.
  bool quiet();
  // count samples from where the program clock stood lag_ms before now_ms;
  // the output's clock follows ours gently and jumps when far off.
  void fill(double now_ms, float* out, int count);

 private:
  std::mutex mutex_;
  std::vector<SpeakerChange> changes_;
  SpeakerModel model_ = make_speaker_model(48000);
  double lag_ms_ = 0;
  bool synced_ = false;
  double next_sample_ms_ = 0;
  double smoothed_error_ms_ = 0;
};

class HostLoop : public Backend {
 public:
  // virtual_clock: now_ms() is a virtual clock that a wait moves at once to
  // its end (headless), so no frame or sound deadline splits a wait.
  explicit HostLoop(bool virtual_clock = false) : virtual_clock_(virtual_clock) {}

  void wait_until(double ms, bool wake_on_input) final;
  void poll_events() final;
  void present(const Adapter& adapter) final;
  void speaker(double ms, int divisor) final;
  bool at_rest(const Adapter& adapter) final;

 protected:
  // --- The hooks; now_ms() is the clock.
  // Takes the host's waiting events, keys into the keyboard buffer; true
  // when a key went in. program_look: a program looking at the keyboard,
  // which may skip the fetch when it fetched a moment ago.
  virtual bool take_events(bool program_look) = 0;
  // Lets time pass until until_ms, or less when a host event comes; true
  // when a key went in.
  virtual bool wait_for(double until_ms) = 0;
  // Shows the screen; whole: every pixel anew (else only what changed since
  // the last show may be drawn).
  virtual void show(const Adapter& adapter, bool whole) = 0;
  // The clock frames are paced by: a page's headless machine shows its
  // virtual clock's screens at the page's real pace.
  virtual double frame_clock_ms() { return now_ms(); }
  // The sound output, once sound_ready() said there is one: start or stop
  // taking samples (resting), stop it altogether in a long silence, and get
  // it back for the next note (false: there is no sound any more).
  virtual void run_sound(bool) {}
  virtual void stop_sound() {}
  virtual bool restart_sound() { return true; }

  // --- For the hooks.
  // Every pixel at the next frame: the window was uncovered or resized, or
  // its colours changed.
  void redraw();
  // A sound output is there, resting; the speaker is silent.
  void sound_ready();
  // No sound output any more (muted, or it failed): the speaker is ignored.
  void sound_gone();
  SpeakerFeed& feed() { return feed_; }
  // The screen as last presented.
  const Adapter& screen() const { return adapter_; }
  // Shows a presented screen that no frame has shown yet, however soon after
  // the last frame: a program's end draws what it ends on.
  void show_undrawn();
  // Puts a notice over the picture at the next frame, in place of any other,
  // until kNoticeMs have passed or a key comes; show() draws notice().
  void put_notice(const std::string& text);
  // The notice to draw over the screen; empty for none.
  const std::string& notice() const { return notice_; }

 private:
  enum class Sound { none, stopped, resting, running };

  void show_frame_if_due();
  // A key went in: the notice goes.
  bool key_taken(bool key);
  void rest_sound_if_silent();
  double next_wake(double ms) const;

  const bool virtual_clock_;
  Adapter adapter_;
  bool dirty_ = true;
  bool whole_ = true;
  double last_frame_ms_ = -kFrameMs;
  std::string notice_;
  double notice_until_ms_ = 0;
  Sound sound_ = Sound::none;
  bool speaker_silent_ = true;
  double silent_since_ms_ = 0;
  SpeakerFeed feed_;
};

}  // namespace pc
