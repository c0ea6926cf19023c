/*
 * Splits picking a picture into three steps: the sheet reports a button to its delegate, the
 * button index becomes a source, and the picker opens on that source. None of the steps calls the
 * next, so the calling screen links them.
 */
#include "Widgets/PictureSource.hpp"

#include "Widgets/AlertUtils.hpp"

#include <string>
#include <utility>
#include <vector>

namespace PictureSource {

void showSheet(const std::shared_ptr<ui::View>& view, std::weak_ptr<ui::ChoiceSheetDelegate> delegate) {
  auto sheet = ui::ChoiceSheet::create("", std::move(delegate), "取消", std::nullopt, {"相册", "拍照"});
  sheet->showInView(view);
}

std::optional<ui::ImagePickerSourceType> sourceForButton(long index) {
  if (index == 0) { return ui::ImagePickerSourceType::photoLibrary; }
  if (index == 1) { return ui::ImagePickerSourceType::camera; }
  // Any other index gives no source, so callers must check the result before presenting.
  return std::nullopt;
}

void presentPicker(ui::ViewController& host, ui::ImagePickerSourceType source,
                   std::weak_ptr<ui::ImagePickerDelegate> delegate) {
  std::vector<std::string> mediaTypes = ui::ImagePicker::availableMediaTypesForSourceType(source);
  // A source that is available but offers no media types is treated as missing too.
  if (!ui::ImagePicker::isSourceTypeAvailable(source) || mediaTypes.empty()) {
    AlertUtils::showAlert("当前设备不支持拍摄功能");
    return;
  }
  auto picker = ui::ImagePicker::create();
  picker->setMediaTypes(std::move(mediaTypes));
  picker->setDelegate(std::move(delegate));
  picker->setAllowsEditing(true);
  picker->setSourceType(source);
  // This replaces the full list set above, leaving images as the only type.
  picker->setMediaTypes({std::string(ui::ImagePicker::kMediaTypeImage)});
  host.presentViewController(picker, /*animated=*/true);
}

}  // namespace PictureSource
