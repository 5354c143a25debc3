#pragma once

// The door's questions as the tests wait for them on the caller's screen (each a piece of the
// full text, enough to tell it from the others).

namespace cs::testing::prompt {

inline constexpr const char* kWelcomeReady = "Press ENTER when you are ready.";
inline constexpr const char* kContinue = "Do you want to continue? (Y/n)";
inline constexpr const char* kAreaCode = "What is your areacode?";
inline constexpr const char* kPressEnter = "<WAITING> Please press enter.";
inline constexpr const char* kCheckCompleted = "Phone number check has been completed!";
inline constexpr const char* kEnterToContinue = "<WAITING> Please press enter to continue.";
inline constexpr const char* kSimulation = "simulation of the ATA command (Y,n):";
inline constexpr const char* kWhichNumber = "Which of these numbers shall I call? (1 or 2):";
inline constexpr const char* kCouldBeToll = "COULD this be a toll or long distance call?";
inline constexpr const char* kLastChance = "Press ENTER to disconnect & verify";
inline constexpr const char* kSessionPasswordShown = "Your SESSION password is  ";
inline constexpr const char* kSessionPassword = "Enter your SESSION password:";
inline constexpr const char* kLogonPassword = "Enter your BBS log-on password:";

}  // namespace cs::testing::prompt
