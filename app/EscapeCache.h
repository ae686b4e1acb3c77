// The Escape probe of the output pass, asked of the platform at most once a millisecond.
#pragma once

#include "Forms.h"

#include <chrono>

// Escape as the platform tells it, asked of the platform at most once a millisecond: on X11 each
// question is a round trip to the display server, and a key is held far longer than that.
class TEscapeCache {
public:
  using TClock = std::chrono::steady_clock;
  static constexpr TClock::duration kFresh = std::chrono::milliseconds(1);

  // Forgets the last answer, so that the next check asks the platform; before every OK.
  static void Begin() { State().Asked = false; }

  // The probe of the output pass.
  static bool Held() {
    TState& s = State();
    const TClock::time_point now = TClock::now();
    if (!s.Asked || now - s.When >= kFresh) {
      s.Held = Forms::EscapeHeld();
      s.When = now;
      s.Asked = true;
    }
    return s.Held;
  }

private:
  struct TState {
    bool Asked = false;
    bool Held = false;
    TClock::time_point When{};
  };
  static TState& State() {
    static TState state;
    return state;
  }
};
