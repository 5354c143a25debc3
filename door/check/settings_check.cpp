// The CS.CFG part of the set-up check: whether the door can read the file at all, and which
// of its 33 lines hold something the door will read differently from what the sysop meant.
#include <cctype>
#include <cstdint>
#include <string_view>

#include "config/settings_file.h"
#include "door/base/working_settings.h"
#include "door/check/set_up_check.h"
#include "platform/ascii_text.h"

namespace cs::check {

namespace {

enum class Form {
  Text,     // any text
  Number,   // digits, up to `most`
  Speed,    // a serial port's speed
  Choice,   // one of `choices`
  Hour,     // 0..23
  EndHour,  // 0..23, or 25 for midnight
  AreaCode  // exactly three digits
};

struct LineForm {
  Form form;
  std::string_view choices = {};  // the values the editor offers, e.g. "01"
  std::int32_t least = 0;         // Number: the range that makes sense
  std::int32_t most = 0;
  std::string_view meaning = {};  // Number: what a value out of range does, or is
};

// Security levels of Remote Access run from 0 to 65535.
constexpr LineForm kLevel{Form::Number, {}, 0, 65535, "not a Remote Access security level"};

// The form of each line, in line order.
// clang-format off
constexpr LineForm kForms[kSettingCount] = {
    {Form::Text},         {Form::Text},          kLevel,                {Form::Text},
    {Form::Text},         {Form::Choice, "012"}, {Form::Choice, "012"}, {Form::Text},
    kLevel,               {Form::Choice, "01"},  {Form::Number},        {Form::Text},
    {Form::Choice, "01"},
    {Form::Number, {}, 1, 99, "below 1 the call-back attempts are not limited"},
    {Form::Number, {}, 0, 9999, "more than the editor allows"},
    {Form::Number, {}, 0, 99, "more than the editor allows"},
    {Form::Choice, "12"}, {Form::Choice, "01"},  {Form::Choice, "01"},  {Form::Choice, "01"},
    {Form::Speed},        {Form::AreaCode},      {Form::Choice, "01"},
    {Form::Number, {}, 0, 99, "more than the editor allows"},
    {Form::Text},         {Form::Choice, "01"},  {Form::Hour},          {Form::EndHour},
    {Form::Choice, "01"}, {Form::Hour},          {Form::EndHour},       {Form::Choice, "01"},
    {Form::Choice, "01"},
};
// clang-format on

bool IsPortSpeed(std::int32_t n) {
  for (std::int32_t speed : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600})
    if (n == speed) return true;
  return false;
}

std::string Quoted(std::string_view value) {
  std::string out = "\"";
  for (unsigned char c : value) {
    if (c == '\r')
      out += "<CR>";
    else if (c == '\n')
      out += "<LF>";
    else if (c < 32 || c == 127)
      out += "<" + std::to_string(c) + ">";
    else
      out += static_cast<char>(c);
  }
  return out + "\"";
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

std::string Subject(int index) {
  return "CS.CFG line " + std::to_string(index + 1) + " (" +
         std::string(SettingsTable()[static_cast<std::size_t>(index)].name) + ")";
}

std::string DoorReads(std::int32_t n) { return "; the door reads " + std::to_string(n); }

// What is odd about a value of digits (`bare`, without its blanks) that the door reads as `n`,
// for its line's form; empty when nothing is.
std::string OddDigits(const LineForm& f, std::string_view value, std::string_view bare,
                      std::int32_t n) {
  switch (f.form) {
    case Form::Choice:
      if (bare.size() == 1 && f.choices.find(bare[0]) != std::string_view::npos) return {};
      if (f.choices == "12")
        return Quoted(value) + " is neither 1 (pulse) nor 2 (tone); the door dials pulse";
      return Quoted(value) + " is not one of " +
             std::string(f.choices == "01" ? "0, 1" : "0, 1, 2") + DoorReads(n);
    case Form::Number:
      if (f.most == 0 || (n >= f.least && n <= f.most)) return {};
      return Quoted(value) + " is outside " + std::to_string(f.least) + " to " +
             std::to_string(f.most) + ": " + std::string(f.meaning);
    case Form::Speed:
      if (IsPortSpeed(n)) return {};
      return Quoted(value) +
             " is not a speed a serial port runs at (300, 600, 1200, 2400, 4800, 9600, 19200, "
             "38400 or 57600)";
    case Form::Hour:
      if (n <= 23) return {};
      return Quoted(value) + " is not an hour from 0 to 23";
    case Form::EndHour:
      if (n <= 23 || n == 25) return {};
      return Quoted(value) + " is not an hour from 0 to 23, nor 25 for midnight";
    case Form::AreaCode:
      if (bare.size() == 3) return {};
      return Quoted(value) + " is not a three-digit area code";
    default:
      return {};
  }
}

// What is odd about one value; empty when nothing is.
std::string OddValue(int index, std::string_view value) {
  const LineForm f = kForms[index];
  if (value.find_first_of("\r\n") != std::string_view::npos)
    return Quoted(value) + " holds a line-end character: the line is 44 characters long or " +
           "its CR stands alone, so the lines after it may be read shifted";
  if (f.form == Form::Text) return {};
  const std::string_view bare = TrimBlanks(value);
  const std::int32_t n = TextToNumber(value, index == 2 || index == 20 ? 32 : 16);
  if (!AllDigits(bare)) return Quoted(value) + " is not a number" + DoorReads(n);
  return OddDigits(f, value, bare, n);
}

}  // namespace

bool CheckSettingsBytes(const std::string& bytes, Report& report, Settings& settings) {
  // A file written on Linux ends its lines in LF alone; the door reads lines up to CR.
  if (bytes.find('\n') != std::string::npos && bytes.find('\r') == std::string::npos) {
    report.Add(Verdict::Fail, "CS.CFG",
               "its lines end in LF alone (Unix line ends); the door needs CR LF and stops with "
               "\"Error reading CS.CFG!\": convert it with unix2dos CS.CFG (package dos2unix) "
               "or sed -i 's/$/\\r/' CS.CFG");
    return false;
  }
  std::size_t pos = 0;
  int odd = 0;
  for (int i = 0; i < kSettingCount; ++i) {
    const std::size_t start = pos;
    SettingsLine line = ReadSettingsLine(bytes, pos);
    if (line.error && i < kSettingCount - 1) {
      report.Add(
          Verdict::Fail, Subject(i),
          start >= bytes.size()
              ? "missing: the file ends after line " + std::to_string(i) +
                    "; the door stops with \"Error reading CS.CFG!\" (recreate it with cscfg)"
              : "has no line end before the file ends; the door stops with \"Error "
                "reading CS.CFG!\"");
      return false;
    }
    if (line.error) {
      report.Add(Verdict::Note, Subject(i),
                 line.value.empty() ? "missing; the door reads 0 (no XON/XOFF)"
                                    : "has no line end; the door takes " + Quoted(line.value));
    } else if (line.value.size() == SettingsReadWindow &&
               line.value.find('\r') == std::string::npos) {
      ++odd;
      report.Add(Verdict::Warn, Subject(i),
                 "is longer than 43 characters: its rest is read as the next line and every "
                 "line after it moves down one");
    }
    settings.values[static_cast<std::size_t>(i)] = line.value;
    if (const std::string why = OddValue(i, line.value); !why.empty()) {
      ++odd;
      report.Add(Verdict::Warn, Subject(i), why);
    }
  }
  if (pos < bytes.size() && bytes.substr(pos).find_first_not_of('\x1a') != std::string::npos)
    report.Add(Verdict::Note, "CS.CFG", "lines after the 33rd are ignored (and dropped by cscfg)");
  report.Add(Verdict::Ok, "CS.CFG",
             "33 settings read" +
                 (odd == 0 ? std::string() : ", " + std::to_string(odd) + " of them odd (above)"));
  return true;
}

}  // namespace cs::check
