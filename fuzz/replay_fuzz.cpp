// libFuzzer target for replay scripts: swarm-batch's own main runs the options of one
// input, one argument a line, in a scratch folder. Any option may come, with --pump
// delivering options at a handler's pumps, --load-partial, gestures, keys and menus:
// the run ends with a status, never with a crash or a sanitizer report.
// Inputs that would leave the scratch folder (a '/' in an argument) or run for long
// (a count above 64, a world above 256x256) are skipped: that is the harness's
// limit, not the program's.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

int SwarmBatchMain(int argc, char** argv);

namespace {

bool Harmless(const std::string& arg) {
  if (arg.find('/') != std::string::npos || arg == "..") return false;
  // A bare number is a count of steps, passes or pumps.
  const size_t digits = arg.find_first_not_of("-+0123456789");
  return digits != std::string::npos || (arg.size() <= 3 && std::atoll(arg.c_str()) <= 64);
}

bool Large(const std::string& arg) {
  const size_t x = arg.find('x');
  if (x == std::string::npos) return false;
  return std::atoll(arg.c_str()) > 256 || std::atoll(arg.c_str() + x + 1) > 256;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Files the script saves land here and nowhere else.
  char pattern[] = "/tmp/replay_fuzz.XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"swarm-batch"};
  std::string arg;
  for (size_t k = 0; k <= size; ++k) {
    if (k == size || data[k] == '\n') {
      if (!Harmless(arg)) return 0;
      if (args.size() > 1 && args.back() == "--world" && Large(arg)) return 0;
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[k]);
    }
  }
  if (args.size() > 200) return 0;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  SwarmBatchMain(static_cast<int>(args.size()), argv.data());
  // What the script saved goes, so a long run does not fill the disk.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(".", ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  return 0;
}
