#include "explore/invariants.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "door/base/exit_info_record.h"
#include "door/base/working_settings.h"
#include "platform/ascii_text.h"

namespace cs::explore {

namespace {

std::string Visible(const std::string& bytes, std::size_t max = 120) {
  std::string out;
  for (const char ch : bytes.substr(0, max)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (bytes.size() > max) out += "...";
  return out;
}

std::vector<std::string> Lines(const std::string& text, bool& all_crlf) {
  std::vector<std::string> lines;
  all_crlf = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto nl = text.find('\n', at);
    if (nl == std::string::npos) {
      all_crlf = false;
      lines.push_back(text.substr(at));
      break;
    }
    if (nl == at || text[nl - 1] != '\r') all_crlf = false;
    lines.push_back(text.substr(at, nl > at && text[nl - 1] == '\r' ? nl - 1 - at : nl - at));
    at = nl + 1;
  }
  return lines;
}

bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// The bytes of EXITINFO.BBS the door may change: the two phone numbers, the flags and the
// security level.
bool DoorOwned(std::size_t i) {
  using R = ExitInfoRecord;
  return (i >= R::kDataPhone && i < R::kVoicePhone + 1 + R::kPhoneWidth) ||
         (i >= R::kFlags && i < R::kFlags + 4) ||
         (i >= R::kSecurityLevel && i < R::kSecurityLevel + 2);
}

// The door's own commands: its initialisation (with the speaker and settling settings after
// it), the hang-up, and dials (followed by dial characters).
constexpr std::string_view kInitHead = "AT&D3&C1Q0V1E0S7=50";
constexpr std::array<std::string_view, 4> kCommandHeads = {kInitHead, "ATH0", "ATDT", "ATDP"};

bool DialCharacter(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#' || c == ',' ||
         c == '-' || c == 'W' || c == 'w' || c == '@' || c == '!' || c == ' ';
}

// A command line the door began but gave up on before its CR: a modem switched off holds the
// line, and the door stops offering characters when the command's time runs out. Such a
// beginning is the start of one of the door's own commands, or one of them with a printable
// tail (the initialisation's settings, a dial's number).
bool CutOffCommand(std::string_view rest) {
  const std::string upper = UpperCase(rest);
  for (const std::string_view head : kCommandHeads) {
    if (upper.size() <= head.size()) {
      if (head.substr(0, upper.size()) == upper) return true;
      continue;
    }
    if (upper.rfind(head, 0) != 0) continue;
    const std::string_view tail = std::string_view(upper).substr(head.size());
    if (head == kInitHead)
      return std::all_of(tail.begin(), tail.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    if (head != "ATH0") return std::all_of(tail.begin(), tail.end(), DialCharacter);
  }
  return false;
}

// What may reach the modem while it has no carrier: "+++", AT command lines, and at the end of
// what was sent a command cut off before its CR.
std::optional<std::string> NotACommand(const std::string& sent) {
  std::size_t i = 0;
  while (i < sent.size()) {
    if (sent.compare(i, 3, "+++") == 0) {
      i += 3;
      continue;
    }
    if (i + 1 < sent.size() && SameIgnoringCase(sent.substr(i, 2), "AT")) {
      const auto cr = sent.find('\r', i);
      if (cr != std::string::npos) {
        bool printable = true;
        for (std::size_t k = i; k < cr; ++k)
          printable = printable && sent[k] >= 0x20 && sent[k] < 0x7f;
        if (printable) {
          i = cr + 1;
          continue;
        }
      }
    }
    if (sent.find('\r', i) == std::string::npos && CutOffCommand(sent.substr(i))) break;
    return sent.substr(i);
  }
  return std::nullopt;
}

std::string AttemptFailuresOf(const Plan& plan) {
  std::string value = "3";  // the road's settings
  for (const auto& [name, v] : plan.settings)
    if (name == "AttemptFailures") value = v;
  return value;
}

// The part of cs.log this session wrote.
std::string SessionLog(const Outcome& o) {
  return o.log_after.rfind(o.log_before, 0) == 0 ? o.log_after.substr(o.log_before.size())
                                                 : o.log_after;
}

// 1. A bounded, orderly end.
std::optional<Violation> CheckBoundedEnd(const Plan& plan, const Outcome& o) {
  if (!o.ended)
    return Violation{1, "bounded end", o.stopped + " (bound " + std::to_string(o.bound) + " s)"};
  // A counted attempt follows at most two collisions in a row (RING, NO DIALTONE, an OK).
  const long attempts = std::max<long>(TextToNumber(AttemptFailuresOf(plan)), 1);
  if (static_cast<long>(o.dials.size()) > 3 * attempts + 3)
    return Violation{
        1, "bounded end",
        std::to_string(o.dials.size()) + " dials for " + std::to_string(attempts) + " attempts"};
  return std::nullopt;
}

// The machine stopped between writing the temporary and renaming it: the old file must be
// there whole. What the door did after the stop is not a real session any more.
std::optional<Violation> CheckStopBeforeRename(const Outcome& o) {
  if (o.exit_at_crash != o.exit_before)
    return Violation{2, "record", "a stop before the rename left EXITINFO.BBS changed"};
  return std::nullopt;
}

// 3. cs.log well formed: CR LF lines without raw control bytes, at most one session start,
// and (when there is a log) one session end as its last entry.
std::optional<Violation> CheckLog(const std::string& session_log, const Outcome& o) {
  bool crlf = false;
  const std::vector<std::string> lines = Lines(session_log, crlf);
  if (!crlf) return Violation{3, "log", "a line of cs.log does not end in CR LF"};
  int starts = 0, ends = 0;
  for (const auto& line : lines) {
    for (const char ch : line)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
        return Violation{3, "log", "a raw control byte in cs.log: " + Visible(line)};
    if (Has(line, " CS SESSION START, ")) ++starts;
    if (Has(line, " CS SESSION ENDS.")) ++ends;
  }
  if (starts > 1) return Violation{3, "log", "more than one session start"};
  if (o.log_after.empty()) return std::nullopt;
  if (ends != 1) return Violation{3, "log", std::to_string(ends) + " session ends"};
  if (lines.size() < 3 || !Has(lines[lines.size() - 3], " CS SESSION ENDS.") ||
      lines[lines.size() - 2] != " " || lines.back() != " ")
    return Violation{3, "log", "the session's end is not the last entry"};
  return std::nullopt;
}

// 2. EXITINFO.BBS: the same length, changed only in the door's bytes and only when the log
// says the record was written, and nothing left beside it.
std::optional<Violation> CheckRecord(const std::string& session_log, const Outcome& o) {
  const bool log_says_written = Has(session_log, "  User's record has been updated") ||
                                Has(session_log, "  User locked off system at ");
  if (o.exit_before_present != o.exit_after_present)
    return Violation{2, "record", "EXITINFO.BBS appeared or vanished"};
  if (o.exit_after.size() != o.exit_before.size())
    return Violation{2, "record", "EXITINFO.BBS changed its length"};
  for (std::size_t i = 0; i < o.exit_after.size(); ++i)
    if (o.exit_after[i] != o.exit_before[i] && (!DoorOwned(i) || !log_says_written))
      return Violation{2, "record",
                       "EXITINFO.BBS byte " + std::to_string(i) +
                           (log_says_written ? " (not the door's) changed"
                                             : " changed though the log says nothing was saved")};
  if (log_says_written && o.exit_after == o.exit_before && !o.saved)
    return Violation{2, "record", "the log says the record was saved; the file is unchanged"};
  if (!o.leftovers.empty()) return Violation{2, "record", "left in the folder: " + o.leftovers[0]};
  return std::nullopt;
}

// 4. Nothing but modem commands while the carrier is gone.
std::optional<Violation> CheckAfterLoss(const Outcome& o) {
  for (const auto& sent : o.after_loss)
    if (auto bad = NotACommand(sent))
      return Violation{4, "after carrier loss", "the door sent \"" + Visible(*bad) + "\""};
  return std::nullopt;
}

// 5. Only the door's own commands, and dial strings of dial characters.
std::optional<Violation> CheckCommands(const Outcome& o) {
  for (const auto& c : o.commands) {
    const std::string upper = UpperCase(c);
    if (upper.rfind(kInitHead, 0) == 0 || upper == "ATH0") continue;
    if (upper.rfind("ATDT", 0) != 0 && upper.rfind("ATDP", 0) != 0)
      return Violation{5, "modem command", "the modem executed \"" + Visible(c) + "\""};
    const std::string dialed = c.substr(4);
    if (!std::all_of(dialed.begin(), dialed.end(), DialCharacter))
      return Violation{5, "dial string", "dialed \"" + Visible(c) + "\""};
  }
  return std::nullopt;
}

// 6. "updated" only when the record was written.
std::optional<Violation> CheckToldUpdated(const Outcome& o) {
  if (Has(o.caller_text, "Your record has been updated.") &&
      !(o.saved || o.exit_after != o.exit_before))
    return Violation{6, "told updated", "the caller was told so; EXITINFO.BBS was not written"};
  return std::nullopt;
}

}  // namespace

std::optional<Violation> CheckSession(const Plan& plan, const Outcome& o) {
  if (auto v = CheckBoundedEnd(plan, o)) return v;
  if (o.crashed && plan.disk == "crash") return CheckStopBeforeRename(o);
  const std::string session_log = SessionLog(o);
  if (Has(session_log, "Internal error"))
    return Violation{1, "bounded end", "the log has an internal error"};
  if (auto v = CheckLog(session_log, o)) return v;
  if (auto v = CheckRecord(session_log, o)) return v;
  if (auto v = CheckAfterLoss(o)) return v;
  if (auto v = CheckCommands(o)) return v;
  return CheckToldUpdated(o);
}

}  // namespace cs::explore
