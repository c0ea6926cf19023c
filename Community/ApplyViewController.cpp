#include "Community/ApplyViewController.hpp"

#include "Platform/base/ResetRegistry.hpp"

namespace {

std::shared_ptr<ApplyViewController>& instance() {
  static std::shared_ptr<ApplyViewController> controller;
  base::registerResetForTesting("ApplyViewController", &ApplyViewController::resetForTesting);
  return controller;
}

}  // namespace

ApplyViewController::ApplyViewController() = default;

const std::shared_ptr<ApplyViewController>& ApplyViewController::shareController() {
  auto& controller = instance();
  if (!controller) {
    controller = std::shared_ptr<ApplyViewController>(new ApplyViewController());
    controller->setTitle("ApplyViewController");
  }
  return controller;
}

base::Value ApplyViewController::dataSource() {
  if (!dataSource_.isArray()) { dataSource_ = base::Value::array(); }
  return dataSource_;
}

void ApplyViewController::loadDataSourceFromLocalDB() {
  ++loads_;
  dataSource().mutableItems().clear();
}

void ApplyViewController::addNewApply(const base::Value& applyInfo) {
  dataSource().append(applyInfo);
}

void ApplyViewController::resetForTesting() {
  instance().reset();
}
