#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

/// The run mode's stand-ins for the phone's other apps and its system: the payment app,
/// the sharing sheet and the social platforms' authorisation show their screens (a
/// person or a script answers them), the social apps say they are installed, and the
/// social accounts are the sandbox's. Their automation commands: payment, socialLogin,
/// background, foreground, notifications (README.md).
namespace stand_ins {

using Json = nlohmann::ordered_json;

// Before launch. The social accounts are asked of the product server at `baseUrl`.
void enableScreens(const std::string& baseUrl);

struct Outcome {
  Json value;
  std::string error;  // empty: answered with `value`
  std::string message;
};
// nullopt when `command` is not one of the stand-ins'.
std::optional<Outcome> handle(const std::string& command, const Json& request);

}  // namespace stand_ins
