// Times the duplicate scan of a large USERS.BBS against reading the same file once with cat,
// side by side on a warm cache, and shows that the scan's memory does not grow with the file.
//
//   bench_user_base [records]      (default 1000000; the file is made in a temporary folder)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "door/base/door.h"
#include "door/bbsfiles/user_base.h"
#include "door/dialing/screening.h"
#include "platform/sim/sim_machine.h"

namespace fs = std::filesystem;
using cs::UserRecordSize;

namespace {

void PutText(std::string& rec, std::size_t at, const std::string& text) {
  rec[at] = static_cast<char>(text.size());
  rec.replace(at + 1, text.size(), text);
}

// Numbers written the ways callers type them; a few users share the caller's number.
void MakeUserBase(const fs::path& path, long records) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(1990);
  std::string chunk;
  for (long i = 0; i < records; ++i) {
    std::string rec(UserRecordSize, '\0');
    PutText(rec, cs::kUserName, "User Number " + std::to_string(i));
    const auto n = static_cast<unsigned>(rng() % 10000000u);
    char data[16], voice[16];
    std::snprintf(data, sizeof data, "314-%03u-%04u", n / 10000, n % 10000);
    switch (i % 3) {
      case 0:
        std::snprintf(voice, sizeof voice, "%03u%07u", static_cast<unsigned>(200 + rng() % 700), n);
        break;
      case 1:
        std::snprintf(voice, sizeof voice, "%03u-%04u", n / 10000, n % 10000);
        break;
      default:
        voice[0] = '\0';
    }
    if (i % 250000 == 7) std::snprintf(data, sizeof data, "555-1234");  // shares the number
    PutText(rec, cs::kUserDataPhone, data);
    PutText(rec, cs::kUserVoicePhone, voice);
    chunk += rec;
    if (chunk.size() > (1u << 20)) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One scan through the door's own entry point, as the briefing makes it.
double TimeScan(cs::Door& door, int& matches) {
  const auto start = std::chrono::steady_clock::now();
  const bool duplicate = cs::ScanUserBase(door, "3145551234", "3145559999").duplicate_found;
  const double s = Seconds(start);
  matches = duplicate ? 1 : 0;
  return s;
}

double TimeCat(const fs::path& path) {
  const std::string command = "cat '" + path.string() + "' > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  return Seconds(start);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const fs::path dir =
      fs::temp_directory_path() / ("cs-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const fs::path small = dir / "SMALL.BBS", big = dir / "USERS.BBS";
  MakeUserBase(small, std::max(1L, records / 100));
  MakeUserBase(big, records);
  std::ofstream(dir / "cs.log").close();

  cs::sim::SimMachine sim;
  cs::Door door(sim.machine, dir);
  door.cfg.AreaCode = "314";
  door.drop.UserName = "John Caller";
  door.session.LocalMode = true;

  // Memory: scan the small file, then the big one; the peak must not move.
  int matches = 0;
  door.cfg.UsersBbsPath = small.string();
  TimeScan(door, matches);
  const long peak_small = PeakKb();
  door.cfg.UsersBbsPath = big.string();
  TimeCat(big);  // warm the cache
  TimeScan(door, matches);
  const long peak_big = PeakKb();

  std::vector<double> cat_s, scan_s;
  for (int round = 0; round < 7; ++round) {
    cat_s.push_back(TimeCat(big));
    scan_s.push_back(TimeScan(door, matches));
  }
  const double cat = Median(cat_s), scan = Median(scan_s);
  const double cat_min = *std::min_element(cat_s.begin(), cat_s.end());
  const double scan_min = *std::min_element(scan_s.begin(), scan_s.end());
  std::printf("USERS.BBS: %ld records, %.1f MB (warm cache, median of 7 side-by-side rounds)\n",
              records, static_cast<double>(fs::file_size(big)) / 1e6);
  std::printf("                      median    fastest\n");
  std::printf("  cat > /dev/null   %8.1f ms %8.1f ms\n", cat * 1e3, cat_min * 1e3);
  std::printf("  ScanUserBase      %8.1f ms %8.1f ms   (%.2f x cat; target <= 2.00)\n", scan * 1e3,
              scan_min * 1e3, scan / cat);
  std::printf("  peak memory       %ld KB after %ld records, %ld KB after %ld records\n",
              peak_small, std::max(1L, records / 100), peak_big, records);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return scan <= 2 * cat && peak_big <= peak_small + 1024 ? 0 : 1;
}
