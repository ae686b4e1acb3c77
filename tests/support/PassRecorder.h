// Records what the output pass shows and asks: every caption and every Escape probe, in order,
// with Escape held at one chosen probe.
#pragma once

#include "Writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace PassRecorder {

class TRecorder : public JwwGaibu::TStatusControl {
public:
  // Becomes the escape probe's record until it goes; Escape is held at probe escapeAt (from 1),
  // at none when it is 0.
  explicit TRecorder(std::int32_t escapeAt) {
    Current() = this;
    EscapeAt_ = escapeAt;
    JwwGaibu::SetEscapeProbe(Probe);
  }
  ~TRecorder() {
    JwwGaibu::SetEscapeProbe(nullptr);
    Current() = nullptr;
  }
  TRecorder(const TRecorder&) = delete;
  TRecorder& operator=(const TRecorder&) = delete;

  void SetCaptionNow(std::string_view text) override {
    Events.append(text);
    Events += '\n';
  }

  std::string Events;

private:
  static TRecorder*& Current() {
    static TRecorder* current = nullptr;
    return current;
  }
  static bool Probe() {
    TRecorder& r = *Current();
    const bool held = ++r.Probes_ == r.EscapeAt_;
    r.Events += held ? "escape\n" : "probe\n";
    return held;
  }

  std::int32_t EscapeAt_ = 0;
  std::int32_t Probes_ = 0;
};

// Calls back at every caption of the pass, which comes every hundred entities.
class TAtCaption final : public JwwGaibu::TStatusControl {
public:
  explicit TAtCaption(std::function<void()> hook) : Hook_(std::move(hook)) {}
  void SetCaptionNow(std::string_view) override { Hook_(); }

private:
  std::function<void()> Hook_;
};

} // namespace PassRecorder
