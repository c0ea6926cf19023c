/*
 * Puts system screens on top of whatever is showing: an alert, or an image picker for one of two
 * sources. Both picker methods go through one helper that checks the source, so they differ only
 * in the constant they pass. Delegates are found by casting at run time, so a screen that lacks
 * the interface still gets its alert or picker, only without callbacks. The table helper is
 * separate and shares no state with them.
 */
#include "AppCore/AppUtils.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"

namespace {

void presentPicker(const std::shared_ptr<ui::ViewController>& controller, ui::ImagePickerSourceType source) {
  // The device's picker refuses a source it lacks (no camera) by failing hard; asking
  // first leaves the screen as it is instead.
  if (!controller || !ui::ImagePicker::isSourceTypeAvailable(source)) { return; }
  auto picker = ui::ImagePicker::create();
  picker->setSourceType(source);
  // The cast gives null for a controller that is not an ImagePickerDelegate, and the picker is
  // still presented.
  picker->setDelegate(std::dynamic_pointer_cast<ui::ImagePickerDelegate>(controller));
  controller->presentViewController(picker, /*animated=*/true);
}

}  // namespace

void AppUtils::setExtraCellLineHidden(const std::shared_ptr<ui::TableView>& tableView) {
  if (!tableView) { return; }
  auto blank = ui::View::create();
  blank->setBackgroundColor(ui::Color::clear());
  tableView->setTableFooterView(blank);
  tableView->setTableHeaderView(blank);
}

void AppUtils::showAlert(std::string_view title, std::string_view message, std::optional<std::string_view> cancelBt) {
  // Stays empty when there is no key window or when its root controller fails the cast.
  std::weak_ptr<ui::AlertViewDelegate> delegate;
  if (auto window = ui::Application::sharedApplication()->keyWindow()) {
    delegate = std::dynamic_pointer_cast<ui::AlertViewDelegate>(window->rootViewController());
  }
  // A missing cancel title is passed on as missing, which keeps it distinct from an empty title.
  std::optional<std::string> cancel;
  if (cancelBt) { cancel = std::string(*cancelBt); }
  ui::AlertView::create(std::string(title), std::string(message), delegate, cancel)->show();
}

void AppUtils::selectImageFromCamera(const std::shared_ptr<ui::ViewController>& controller) {
  presentPicker(controller, ui::ImagePickerSourceType::camera);
}

void AppUtils::selectImageFromPhotoLibrary(const std::shared_ptr<ui::ViewController>& controller) {
  presentPicker(controller, ui::ImagePickerSourceType::photoLibrary);
}
