#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// How the program hosts the app: in a window, driven through the automation channel,
/// on mock time, with user defaults merged before launch, with a shot once idle.
struct HostedRun {
  bool window = false;
  bool automation = false;
  bool mockTime = false;
  bool help = false;
  std::optional<std::string> defaults;
  std::optional<std::string> shot;
  double after = 0;  // the shot waits this long (real time), then for idle

  enum class Parsed { notMine, taken, bad };
  // Takes argv[i] (and its value, moving i on) when it is one of these options.
  Parsed parse(int argc, char** argv, int& i, std::string& problem);

  static void printHelp();
  // Merges the JSON object in `defaults` into the user defaults (the home must be set).
  bool mergeDefaults(std::string& problem) const;
  // Runs the app: `launch` starts it once the host stands; `busy` tells whether
  // transfers are running. Returns the program's exit status.
  int run(const std::function<void()>& launch, std::function<bool()> busy) const;
};
