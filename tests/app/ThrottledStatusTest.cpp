// The status line's repaints: at most one a frame, and never the last caption of a phase left
// unpainted.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "EscapeCache.h"
#include "Scripted.h"
#include "ThrottledStatus.h"

namespace {

namespace Scripted = Forms::Scripted;
using namespace std::chrono_literals;

// Test time, moved by hand. It sits outside the fixture because Now is a plain function and can
// reach no member.
TThrottledStatus::TClock::time_point Clock;
TThrottledStatus::TClock::time_point Now() {
  return Clock;
}

class ThrottledStatusTest : public ::testing::Test {
protected:
  void SetUp() override {
    Scripted::Reset();
    // The tests share Clock, so it goes back to the same hour whatever the test before added.
    Clock = TThrottledStatus::TClock::time_point(1h);
  }
  Forms::TForm Form;
  Forms::TLabel Label{Form};
  TThrottledStatus Status{Label, Now};
};

TEST_F(ThrottledStatusTest, EveryCaptionIsTakenButOneRepaintAFrame) {
  struct Step {
    std::chrono::milliseconds After; // since the step before
    const char* Caption;
    bool Painted;
  };
  // Counted from the first step, the captions come at 0, 1, 15, 16, 31, 33, 73 and 73 ms. A
  // caption 15 ms after the last repaint waits, as c and e do; d paints at 16 ms. The gap runs
  // from the last repaint, not from the last call.
  constexpr Step kSteps[] = {{0ms, "a", true},  {1ms, "b", false},  {14ms, "c", false},
                             {1ms, "d", true},  {15ms, "e", false}, {2ms, "f", true},
                             {40ms, "g", true}, {0ms, "h", false}};
  std::vector<std::string> painted;
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.Caption);
    Clock += s.After;
    Status.SetCaptionNow(s.Caption);
    EXPECT_EQ(Status.Caption(), s.Caption);
    if (s.Painted)
      painted.push_back(s.Caption);
    EXPECT_EQ(Scripted::Painted(Label), painted);
    EXPECT_EQ(Label.Caption(), painted.back()); // the label holds what was painted last
  }
  Status.EndOfPhase();
  painted.push_back("h");
  EXPECT_EQ(Scripted::Painted(Label), painted);
  EXPECT_EQ(Label.Caption(), "h");
  // Nothing is held back any more, so a second call adds no repaint.
  Status.EndOfPhase();
  EXPECT_EQ(Scripted::Painted(Label), painted);
}

// The label shows "a" already, so the first EndOfPhase must not paint it twice.
TEST_F(ThrottledStatusTest, EndOfPhasePaintsOnlyWhatWasHeldBack) {
  Status.SetCaptionNow("a");
  Status.EndOfPhase();
  Clock += 1ms;
  Status.SetCaptionNow("b");
  Status.EndOfPhase();
  EXPECT_EQ(Scripted::Painted(Label), (std::vector<std::string>{"a", "b"}));
}

} // namespace

namespace {

// The key's state flips each round, so an answer kept from the round before fails the second and
// third.
TEST(EscapeCache, EveryOkStartsWithAFreshAnswer) {
  for (const bool held : {true, false, true}) {
    SCOPED_TRACE(held);
    Forms::Scripted::SetEscapeHeld(held);
    TEscapeCache::Begin();
    EXPECT_EQ(TEscapeCache::Held(), held);
  }
  Forms::Scripted::SetEscapeHeld(false);
}

} // namespace
