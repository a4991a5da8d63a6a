// drives-report device [DIR...]: the drive's ceiling and its profile
// (random and sequential access at queue depths, latency percentiles), of
// several drives measured in the same rounds and compared.
#ifndef DRIVES_CLI_DEVICE_COMMAND_H_
#define DRIVES_CLI_DEVICE_COMMAND_H_

#include <string>
#include <vector>

struct DeviceOptions {
  std::vector<std::string> directories;  // none: here
  int streams = 0;  // a team's streams; 0: the machine's cores, up to 16
  std::string format = "table";  // or "json"
  std::string profile = "default";
  std::vector<std::string> tests;  // --test, each added to the profile
  std::string size = "1G";
  double seconds = 3;
  double rampSeconds = 1;
  int runs = 6;
  unsigned long long seed = 0;
  std::string engine;  // "" or "threads"
  bool noCeiling = false;
};

int RunDevice(const DeviceOptions& options);

#endif  // DRIVES_CLI_DEVICE_COMMAND_H_
