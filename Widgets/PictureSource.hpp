#pragma once

#include "Platform/kit/ChoiceSheet.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <optional>

/// Where a screen takes a picture from: the "相册" / "拍照" sheet and the editing image
/// picker it leads to, the same on every screen that lets the user pick a picture.
namespace PictureSource {

// Shows the sheet ("相册", "拍照", "取消") in the view; the delegate hears the button.
void showSheet(const std::shared_ptr<ui::View>& view, std::weak_ptr<ui::ChoiceSheetDelegate> delegate);
// The source a sheet button stands for: 0 the photo library, 1 the camera; nothing for "取消".
std::optional<ui::ImagePickerSourceType> sourceForButton(long index);
// Presents an editing picker of images from `source` on `host`, or alerts "当前设备不支持拍摄功能"
// when the device has no such source.
void presentPicker(ui::ViewController& host, ui::ImagePickerSourceType source,
                   std::weak_ptr<ui::ImagePickerDelegate> delegate);

}  // namespace PictureSource
