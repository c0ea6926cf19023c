/*
 * Creates the empty business content and turns a filled one into display text, with one emptiness
 * test deciding which parts appear.
 */
#include "Account/BusinessContent.hpp"

base::Value BusinessContent::create() {
  return base::Value::dictionary({{std::string(kBatch), base::Value::array()},
                                  {std::string(kMaintenance), base::Value::array()},
                                  {std::string(kInsurance), base::Value::array()}});
}

bool BusinessContent::holdsIds(const base::Value& content, std::string_view key) {
  // The type test comes first, so a missing key or a value that is no list counts as empty.
  const base::Value list = content[key];
  return list.isArray() && list.size() > 0;
}

std::string BusinessContent::summary(const base::Value& content) {
  std::string text;
  // The blank precedes every part but the first: filled batch and insurance lists give "汽车 车险",
  // with no blank at either end.
  auto add = [&text](const char* part) { text += (text.empty() ? "" : " ") + std::string(part); };
  // Maintenance before insurance, as merchants have always seen it.
  if (holdsIds(content, kBatch)) { add("汽车"); }
  if (holdsIds(content, kMaintenance)) { add("保养"); }
  if (holdsIds(content, kInsurance)) { add("车险"); }
  return text;
}
