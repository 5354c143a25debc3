/*
 * Checks two things: what the introduction tells the caller for each combination of dial-control
 * usage, long-distance and toll settings, date and hour, and the rows and colours drawn by the ATA
 * simulation. Both tests script prompts and a hang-up, run a session, then inspect what the caller
 * received. The simulation test also copies the top 21 rows at the moment its closing prompt
 * appears, because later steps would change the screen before the checks run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/scenario/scenario.h"

namespace cs::testing {
namespace {

// What the introduction tells the caller about long-distance and toll calls, and which
// continue prompt follows.
TEST(Introduction, CostPolicyLinesAndContinuePrompt) {
  // Each text in shown must appear exactly once, each text in not_shown never, and the prompt
  // once.
  struct Case {
    const char* name;
    std::string usage, long_distance, toll;
    Date date;
    double hour;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
    std::string prompt;
  };
  // The weekend case shows that Saturday at 14:00 counts as inside long-distance hours, while
  // Monday at the same hour does not.
  const Date monday{1990, 12, 10}, saturday{1990, 12, 15};
  const std::string yes_no = "  Do you want to continue? (Y/n)";
  // The not_shown text "in effect at this time.\r\n  This" checks that, out of hours, the hours
  // line is followed by the dialing-window line and not straight by the next "This system" line.
  // With usage "2" and long distance on, the prompt changes to Press ENTER. With usage "2" and
  // long distance off, no cost lines appear at all.
  const std::vector<Case> cases = {
      {"out of long-distance hours",
       "0",
       "1",
       "1",
       monday,
       14,
       {"  This system  DOES  make long distance calls.",
        "  Long distance dialing hours are  NOT  in effect at this time.",
        "  Long distance calls are made from 23:00 to 6:00.",
        "  This system  DOES  make certain toll calls."},
       {"in effect at this time.\r\n  This"},
       yes_no},
      {"inside long-distance hours",
       "1",
       "1",
       "0",
       monday,
       2,
       {"  Long distance dialing hours are in effect at this time.",
        "  This system does  NOT  make toll calls."},
       {"Long distance calls are made from"},
       yes_no},
      {"weekend release",
       "0",
       "1",
       "1",
       saturday,
       14,
       {"  Long distance dialing hours are in effect at this time."},
       {"Long distance calls are made from"},
       yes_no},
      {"no long-distance calls",
       "0",
       "0",
       "1",
       monday,
       14,
       {"  This system does  NOT  make long distance calls"},
       {"dialing hours"},
       yes_no},
      {"absolute control, long distance on",
       "2",
       "1",
       "1",
       monday,
       14,
       {"  This system MAY make a long distance call if your number qualifies.",
        "  Please proceed to determine if you qualify."},
       {"toll calls", "DOES"},
       "  Press ENTER to continue. (CR)"},
      {"absolute control, long distance off",
       "2",
       "0",
       "1",
       monday,
       14,
       {},
       {"This system", "toll"},
       yes_no},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    road.settings[Setting::DialControlUsage] = c.usage;
    road.settings[Setting::LongDistance] = c.long_distance;
    road.settings[Setting::TollCalling] = c.toll;
    road.date = c.date;
    // Hours become seconds of the day, so 14 gives 50400.
    road.time_of_day = c.hour * 3600;
    road.HangUpWhen(c.prompt);
    road.RunSession();

    const std::string seen = road.Seen();
    EXPECT_EQ(road.TimesSeen("Welcome to Call-Sentinel 1.2"), 1);
    EXPECT_EQ(road.TimesSeen("     Welcome to The Test Board, JOHN CALLER!"), 1);
    for (const auto& text : c.shown) EXPECT_EQ(road.TimesSeen(text), 1) << text;
    for (const auto& text : c.not_shown) EXPECT_EQ(road.TimesSeen(text), 0) << text;
    EXPECT_EQ(road.TimesSeen(c.prompt), 1);
  }
}

// The ATA simulation: explanations in the lower half, the caller's own screen in the upper
// half, every step's prompt on row 21.
TEST_F(Road, SimulationOfTheAtaCommand) {
  Say("Do you want to continue? (Y/n)", "\r");
  Say("What is your areacode?", "\r");
  Say("<WAITING> Please press enter.", "\r");
  Say("Phone number check has been completed!", "");
  Say("<WAITING> Please press enter to continue.", "\r");
  Say("<WAITING> Please press enter to continue.", "\r");
  Say("simulation of the ATA command (Y,n):", "y");
  Say("Press enter to begin simulation, A to abort (CR,a):", "\r");
  // Each of the four simulation steps waits for ENTER before the next one is drawn.
  for (int step = 1; step <= 4; ++step) Say("Press enter for the next step.", "\r");
  HangUpWhen("<WAITING> The simulation is concluded. Press enter to continue.");
  std::vector<std::string> rows;
  // Returns false until the concluding prompt is on screen. At that moment it copies rows 1 to 21
  // into rows.
  Whenever([this, &rows] {
    if (!caller().Shows("<WAITING> The simulation is concluded. Press enter to continue."))
      return false;
    for (int row = 1; row <= 21; ++row) rows.push_back(caller().Row(row));
    return true;
  });
  RunSession();

  // The upper bar is 29 + 19 + 29 = 77 characters. The lower bar at rows[10] is 28 + 21 + 27 = 76
  // characters.
  const std::string bar29(29, '\xcd');
  // rows[i] holds screen row i + 1, so rows[10] is row 11 and rows[20] is row 21.
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows[0], bar29 + "[ What you'll see ]" + bar29);
  EXPECT_EQ(rows[1], "NO CARRIER");
  EXPECT_EQ(rows[2], "ATA");
  EXPECT_EQ(rows[3], "RING");
  EXPECT_EQ(rows[4], "RING");
  EXPECT_EQ(rows[5], "CONNECT 2400");
  EXPECT_EQ(rows[6], "This is Call-Sentinel calling for JOHN CALLER . . . ..");
  EXPECT_EQ(rows[10], std::string(28, '\xcd') + "[ What is happening ]" + std::string(27, '\xcd'));
  EXPECT_EQ(rows[11], "1) You've disconnected.");
  EXPECT_EQ(rows[12], "2) You type ATA and DO NOT press enter.");
  EXPECT_EQ(rows[13], "3) You wait until Call-Sentinel calls (1 to 4 minutes, max).");
  EXPECT_EQ(rows[14], "4) You press enter, causing the waiting ATA command to be executed.");
  EXPECT_EQ(rows[15], "5) The validation process (entering passwords) begins.");
  EXPECT_EQ(rows[20], "<WAITING> The simulation is concluded. Press enter to continue.");
  // Rows 12 and 16 (steps 1 and 5) share one foreground colour, while row 14 (step 3) uses a
  // different one.
  EXPECT_EQ(caller().Foreground(12, 1), 11);
  EXPECT_EQ(caller().Foreground(16, 1), 11);
  EXPECT_EQ(caller().Foreground(14, 1), 13);
}

}  // namespace
}  // namespace cs::testing
