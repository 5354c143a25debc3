/*
 * Tests the EXITINFO.BBS record and the file that holds it. ExitInfoRecord reads and writes fields
 * at fixed offsets of a raw byte image: strings with a leading length byte, and 16-bit words
 * stored low byte first. ExitInfoPath puts EXITINFO.BBS in the drop file's folder. ReadExitInfo
 * loads the file into door.exit_info, or shows a report and throws SessionStop when the file is
 * missing, shorter than 476 bytes or larger than 64 KB. The write test first reads the file so
 * that the record holds its bytes before fields are changed and WriteExitInfo saves them.
 */
#include "door/bbsfiles/exit_info.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "door/base/session_stop.h"
#include "door/session/bbs_files.h"
#include "tests/support/door_rig.h"

namespace cs {
namespace {

using testing::DoorRig;
using testing::ExitInfoBytes;

using Bytes = std::vector<std::pair<std::size_t, int>>;  // offset, byte

// Each case sets a few bytes of a new record and reads one field. The data phone's length byte is
// at 319 and the voice phone's at 332, each with up to 12 characters after it, and the password's
// length byte is at 303. A length above the width is clipped, so 200 reads 12 characters. The
// screen length is a word at 389: the bytes 0x18, 0x00 give 24 and 0x00, 0x01 give 256.
TEST(ExitInfoRecordFields, ReadTable) {
  struct Case {
    std::string name;
    Bytes bytes;
    std::function<std::string(const ExitInfoRecord&)> field;
    std::string expected;
  };
  // Puts a length byte at `at` followed by all twelve characters of a number, so the length byte
  // alone decides how much is read back.
  const auto phone = [](std::size_t at, int len) {
    Bytes b{{at, len}};
    const std::string digits = "314-555-1234";
    for (std::size_t i = 0; i < digits.size(); ++i) b.push_back({at + 1 + i, digits[i]});
    return b;
  };
  const auto data = [](const ExitInfoRecord& r) { return r.DataPhone(); };
  const auto voice = [](const ExitInfoRecord& r) { return r.VoicePhone(); };
  const auto screen = [](const ExitInfoRecord& r) { return std::to_string(r.ScreenLength()); };
  const auto password = [](const ExitInfoRecord& r) { return r.LogonPassword(); };
  const std::vector<Case> cases = {
      {"length 5 of twelve characters", phone(319, 5), data, "314-5"},
      {"length 12", phone(332, 12), voice, "314-555-1234"},
      {"length above the field's width", phone(319, 200), data, "314-555-1234"},
      {"length 0", phone(319, 0), data, ""},
      {"screen length 0x18 0x00", {{389, 0x18}, {390, 0}}, screen, "24"},
      {"screen length high byte", {{389, 0x00}, {390, 0x01}}, screen, "256"},
      {"password", {{303, 3}, {304, 'A'}, {305, 'B'}, {306, 'C'}, {307, 'D'}}, password, "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExitInfoRecord rec;
    // Only the listed bytes are set; the rest of the image is whatever a new ExitInfoRecord holds.
    for (const auto& [at, v] : c.bytes) rec.Image()[at] = static_cast<std::uint8_t>(v);
    EXPECT_EQ(c.field(rec), c.expected);
  }
}

// Starting from 600 bytes of 0x55 exposes any byte a setter touches outside its field, and shows
// that bytes past 476 are kept as given.
TEST(ExitInfoRecordFields, WriteTable) {
  struct Case {
    std::string name;
    std::function<void(ExitInfoRecord&)> change;
    Bytes expected;
  };
  Bytes twelve{{319, 12}};
  for (std::size_t i = 0; i < 12; ++i) twelve.push_back({320 + i, "314-555-1234"[i]});
  Bytes ten{{332, 10}};
  // A 10-character number is stored with length 10, and the rest of its 12-character field is
  // filled with blanks.
  for (std::size_t i = 0; i < 12; ++i) ten.push_back({333 + i, i < 10 ? "3145551234"[i] : ' '});
  // Security 1000 is 0x03E8, stored as 0xE8 at 373 and 0x03 at 374. Flag set 3 lands at 363.
  const std::vector<Case> cases = {
      {"data phone of 12", [](ExitInfoRecord& r) { r.SetDataPhone("314-555-1234"); }, twelve},
      {"voice phone of 10", [](ExitInfoRecord& r) { r.SetVoicePhone("3145551234"); }, ten},
      {"security 1000",
       [](ExitInfoRecord& r) { r.SetSecurityLevel(1000); },
       {{373, 0xE8}, {374, 0x03}}},
      {"security 256", [](ExitInfoRecord& r) { r.SetSecurityLevel(256); }, {{373, 0}, {374, 1}}},
      {"flag set 3", [](ExitInfoRecord& r) { r.SetFlags(3, 0x81); }, {{363, 0x81}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExitInfoRecord rec;
    rec.SetBytes(std::string(600, '\x55'));
    c.change(rec);
    std::string expected(600, '\x55');
    for (const auto& [at, v] : c.expected) expected[at] = static_cast<char>(v);
    EXPECT_EQ(rec.Bytes(), expected);  // nothing else moved, the bytes after 476 included
  }
}

// The last path component is replaced by EXITINFO.BBS, whatever its length. The folder part is
// kept, whether it ends with a backslash, a slash or just a drive colon, and the whole result is
// upper-cased, Unix paths included.
TEST(ExitInfoPath, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"c:\\ra\\dorinfo1.def", "C:\\RA\\EXITINFO.BBS"},
      {"DORINFO1.DEF", "EXITINFO.BBS"},
      {"DORINFO.DEF", "EXITINFO.BBS"},                  // shorter than 12 characters
      {"c:\\ra\\dorinfo.def", "C:\\RA\\EXITINFO.BBS"},  // a name of 11 characters
      {"c:\\ra\\node1\\dorinfo12.def", "C:\\RA\\NODE1\\EXITINFO.BBS"},
      {"C:DORINFO1.DEF", "C:EXITINFO.BBS"},
      {"/srv/bbs/dorinfo1.def", "/SRV/BBS/EXITINFO.BBS"},
  };
  for (const auto& [drop, exit] : cases) EXPECT_EQ(ExitInfoPath(drop), exit) << drop;
}

// No size means no file is written. ends means ReadExitInfo must throw SessionStop after showing
// the report lines. 476, 1493 and 2363 bytes all read, while 475, one short of the smallest,
// fails.
TEST(ReadExitInfo, FilesTable) {
  struct Case {
    std::string name;
    std::optional<std::size_t> size;  // none: no file
    bool ends;
    std::vector<std::string> report;
  };
  const std::vector<std::string> read_error = {
      "", "ERROR READING EXITINFO.BBS --- Terminal error. Going down."};
  const std::vector<Case> cases = {
      {"476 bytes", 476, false, {}},
      {"1493 bytes", 1493, false, {}},
      {"2363 bytes", 2363, false, {}},
      {"475 bytes", 475, true, read_error},
      {"empty", 0, true, read_error},
      {"missing",
       std::nullopt,
       true,
       {"UNABLE TO LOCATE EXITINFO.BBS: This is a required file and is created by RA.", "",
        "Run CSCFG.EXE and make sure that CS is looking in the same directory",
        "as RA.EXE. If problems persist, see your manual for support numbers."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    // Short files are prefixes of a full 476-byte record, so only their length makes them invalid.
    const std::string bytes =
        c.size ? ExitInfoBytes(std::max<std::size_t>(*c.size, 476)).substr(0, *c.size) : "";
    if (c.size) rig.folder.Write("exitinfo.bbs", bytes);
    rig.door.cfg.DropFilePath = "DORINFO1.DEF";
    // What the sysop sees while the report stands, before the session end replaces it.
    std::string seen;
    // The screen is captured at 4.9 simulated seconds because the report stands for at least 5
    // seconds before the session stops.
    rig.sim.clock.ScheduleIn(4.9, [&] { seen = rig.sim.screen.Text(); });
    const double start = rig.sim.clock.Now();
    if (c.ends) {
      EXPECT_THROW(ReadExitInfo(rig.door), SessionStop);
      // A failed read also switches the session to local mode.
      EXPECT_TRUE(rig.door.session.LocalMode);
      EXPECT_GE(rig.sim.clock.Now() - start, 5.0);
      std::string expected;
      for (const auto& line : c.report) expected += line + "\n";
      EXPECT_EQ(seen.substr(0, expected.size()), expected);
    } else {
      EXPECT_EQ(ReadExitInfo(rig.door), ExitInfoResult::Read);
      // The record keeps the whole file, not just its first 476 bytes.
      EXPECT_EQ(rig.door.exit_info.Bytes(), bytes);
      EXPECT_EQ(rig.door.exit_info.DataPhone(), "314-555-1234");
      EXPECT_EQ(rig.door.exit_info.ScreenLength(), 24);
    }
    if (c.size) {
      EXPECT_EQ(rig.folder.Read("exitinfo.bbs"), bytes);
    }
  }
}

// A file far larger than any record is damaged, not a record: it gets the read-error report
// and is never taken into memory whole (a sparse gigabyte would otherwise end the door). The
// read also clears away a temporary that a run killed while saving the record left behind.
TEST(ReadExitInfo, AFileFarLargerThanAnyRecordIsAReadError) {
  // 64 KB exactly is still read whole; one byte more is already a read error.
  struct Case {
    const char* name;
    std::uintmax_t size;
    bool read;
  };
  const std::vector<Case> cases = {
      {"64 KB", std::uintmax_t{64} * 1024, true},
      {"one byte more", std::uintmax_t{64} * 1024 + 1, false},
      {"sparse gigabyte", std::uintmax_t{1} << 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    rig.folder.Write("EXITINFO.BBS", ExitInfoBytes(1493));
    std::filesystem::resize_file(rig.folder / "EXITINFO.BBS", c.size);
    // A child that exits at once and is reaped leaves a pid that no live process holds, so the
    // temporary named after it counts as left by a run that was killed.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = ".EXITINFO.BBS.cs-" + std::to_string(gone);
    rig.folder.Write(stale, "half a record");
    rig.door.cfg.DropFilePath = "DORINFO1.DEF";
    std::string seen;
    rig.sim.clock.ScheduleIn(4.9, [&] { seen = rig.sim.screen.Text(); });
    if (c.read) {
      EXPECT_EQ(ReadExitInfo(rig.door), ExitInfoResult::Read);
      EXPECT_EQ(rig.door.exit_info.Bytes().size(), c.size);
    } else {
      EXPECT_THROW(ReadExitInfo(rig.door), SessionStop);
      EXPECT_NE(seen.find("ERROR READING EXITINFO.BBS --- Terminal error."), std::string::npos);
    }
    // The stale temporary is removed in every case, on success and on error alike.
    EXPECT_FALSE(rig.folder.Exists(stale));
  }
}

// Only the data phone (319 to 331) and the security word (373 and 374) may differ after the write.
// The size and the 0600 mode must stay as they were.
TEST(WriteExitInfo, ChangesOnlyTheDoorsFieldsAndKeepsLengthAndPermissions) {
  DoorRig rig;
  const std::string before = ExitInfoBytes(1493);
  rig.folder.Write("EXITINFO.BBS", before);
  std::filesystem::permissions(rig.folder / "EXITINFO.BBS", std::filesystem::perms(0600));
  rig.door.cfg.DropFilePath = "DORINFO1.DEF";
  ASSERT_EQ(ReadExitInfo(rig.door), ExitInfoResult::Read);

  rig.door.exit_info.SetSecurityLevel(20);
  rig.door.exit_info.SetDataPhone("314-555-9876");
  EXPECT_TRUE(WriteExitInfo(rig.door));

  const std::string after = rig.folder.Read("EXITINFO.BBS");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool field = (i >= 319 && i < 332) || i == 373 || i == 374;
    if (!field) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(after.substr(320, 12), "314-555-9876");
  EXPECT_EQ(after[373], 20);
  EXPECT_EQ(std::filesystem::status(rig.folder / "EXITINFO.BBS").permissions(),
            std::filesystem::perms(0600));
}

// The mapped drive exists but the missing subfolder makes the write fail. WriteExitInfo then
// returns false and appends one CR LF line to cs.log that carries the system's error text.
TEST(WriteExitInfo, AFailureIsLoggedAndLosesNothing) {
  DoorRig rig;
  rig.folder.Write("cs.log", "");
  rig.door.cfg.DropFilePath = "c:\\missing\\dorinfo1.def";
  ::setenv("CS_DRIVE_C", rig.folder.path().c_str(), 1);
  EXPECT_FALSE(WriteExitInfo(rig.door));
  ::unsetenv("CS_DRIVE_C");
  EXPECT_EQ(rig.folder.Read("cs.log"),
            "  !!! Unable to write EXITINFO.BBS (No such file or directory) - the caller's record "
            "was not updated. !!!\r\n");
}

}  // namespace
}  // namespace cs
