#pragma once

#include "Platform/ui/ActionSheet.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

/// What a stand-in shows where the real app (payment, sharing, a platform's login) would
/// open: a sheet with a heading, the choices and 取消, on screen over the app. The choice
/// (its index, or nullopt for 取消) is heard once, on the click; close() takes the sheet
/// away without anyone hearing. The owner keeps it: the sheet holds it weakly.
/// Main-thread only.
class StandInSheet : public ui::ActionSheetDelegate, public std::enable_shared_from_this<StandInSheet> {
 public:
  using Chosen = std::function<void(std::optional<size_t> choice)>;
  static constexpr const char* kCancelTitle = "取消";

  static std::shared_ptr<StandInSheet> show(std::string heading, std::vector<std::string> choices, Chosen chosen);
  ~StandInSheet() override;

  bool isShown() const;
  void close();
  const std::shared_ptr<ui::ActionSheet>& sheet() const { return sheet_; }

  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;

 private:
  StandInSheet() = default;
  std::shared_ptr<ui::ActionSheet> sheet_;
  std::vector<std::string> choices_;
  Chosen chosen_;
};

}  // namespace sdk
