/*
 * Shows an action sheet with itself as delegate and passes the click on to one callback. Both
 * endings share the callback slot: a click and close() each empty it before doing anything else,
 * so whichever comes first leaves the other nothing to call.
 */
#include "Platform/sdk/StandInSheet.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Window.hpp"

#include <utility>

namespace sdk {

std::shared_ptr<StandInSheet> StandInSheet::show(std::string heading, std::vector<std::string> choices, Chosen chosen) {
  base::assertMainThread();
  auto shown = std::shared_ptr<StandInSheet>(new StandInSheet);
  // A copy, as the vector itself is moved into the sheet below; its size later bounds the clicked
  // index.
  shown->choices_ = choices;
  shown->chosen_ = std::move(chosen);
  shown->sheet_ =
      ui::ActionSheet::create(std::move(heading), shown, std::string(kCancelTitle), std::nullopt, std::move(choices));
  shown->sheet_->setAccessibilityIdentifier("standin");
  shown->sheet_->showInView(ui::Application::sharedApplication()->keyWindow());
  return shown;
}

StandInSheet::~StandInSheet() {
  close();
}

bool StandInSheet::isShown() const {
  return sheet_ && sheet_->isVisible();
}

void StandInSheet::close() {
  chosen_ = nullptr;
  if (isShown()) { sheet_->dismissWithClickedButtonIndex(sheet_->cancelButtonIndex(), /*animated=*/true); }
}

void StandInSheet::clickedButtonAtIndex(ui::ActionSheet& sheet, long index) {
  // Moved out first: the owner may drop this sheet while hearing the choice.
  auto chosen = std::exchange(chosen_, nullptr);
  if (!chosen) { return; }
  std::optional<size_t> choice;
  // With two choices, index 1 is heard as 1; the cancel index, a negative one or 2 is heard as
  // nullopt.
  if (index != sheet.cancelButtonIndex() && index >= 0 && static_cast<size_t>(index) < choices_.size()) {
    choice = static_cast<size_t>(index);
  }
  chosen(choice);
}

}  // namespace sdk
