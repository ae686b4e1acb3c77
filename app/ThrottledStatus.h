// The output pass's status line on a label: every caption is taken, but the label gets its
// caption and a repaint at most once a frame, and always for the last caption of a phase. A
// caption shown for less than a frame is one nobody sees, and each change of a label's text is a
// round trip to the window system (under Wine a whole paint), thousands of them in one pass.
#pragma once

#include "Forms.h"
#include "Writer.h"

#include <chrono>
#include <string>
#include <string_view>

class TThrottledStatus final : public JwwGaibu::TStatusControl {
public:
  using TClock = std::chrono::steady_clock;
  // One frame at 60 frames a second.
  static constexpr TClock::duration kFrame = std::chrono::milliseconds(16);

  explicit TThrottledStatus(Forms::TLabel& label, TClock::time_point (*now)() = TClock::now)
      : Label_(label), Now_(now) {}

  void SetCaptionNow(std::string_view text) override {
    Caption_.assign(text);
    const TClock::time_point now = Now_();
    if (Painted_ && now - LastPaint_ < kFrame) {
      Pending_ = true;
      return;
    }
    Paint(now);
  }

  void EndOfPhase() override {
    if (Pending_)
      Paint(Now_());
  }

  // The caption taken last, painted or not.
  const std::string& Caption() const { return Caption_; }

private:
  void Paint(TClock::time_point now) {
    Label_.SetCaption(Caption_);
    Label_.Repaint();
    LastPaint_ = now;
    Painted_ = true;
    Pending_ = false;
  }

  Forms::TLabel& Label_;
  TClock::time_point (*Now_)();
  std::string Caption_;
  TClock::time_point LastPaint_{};
  bool Painted_ = false; // nothing painted yet: the first caption goes at once
  bool Pending_ = false; // the caption set last is not painted
};
