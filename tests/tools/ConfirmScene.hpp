/*
 * Supplies the order data for a confirmation walk and the command that puts it on screen, so a
 * test can start at the confirmation without tapping through the cart. The groups built by the
 * first function are passed unchanged into the second, which needs a session that is already
 * running.
 */
#pragma once

#include "tests/tools/Session.hpp"

namespace tools::test {

// Two cart lines of user 9101 (carts-confirm.json), grouped by dealer as the cart's
// "结算" hands them over.
inline Session::Json confirmCartGroups() {
  using Json = Session::Json;
  return Json::array({
      {{"distributorid", "1001"},
       {"disshopname", "北京海淀福特4S店"},
       {"productList", Json::array({{{"cartsid", 701},
                                     {"saleproductid", "30001"},
                                     {"productname", "福特 蒙迪欧 2024款"},
                                     {"intention", "500"},
                                     {"counts", 1},
                                     {"amount", "1"},
                                     {"isSel", "1"},
                                     {"producttype", 0},
                                     {"carurl", ""}}})}},
      {{"distributorid", "1003"},
       {"disshopname", "北京海淀丰田4S店"},
       {"productList", Json::array({{{"cartsid", 703},
                                     {"saleproductid", "30013"},
                                     {"productname", "平安 全险套餐（卡罗拉）"},
                                     {"intention", "100"},
                                     {"counts", 1},
                                     {"amount", 1},
                                     {"isSel", "1"},
                                     {"producttype", 1},
                                     {"carurl", ""}}})}},
  });
}

// Opens the order confirmation of `groups` as the cart's "结算" does.
inline bool pushConfirmation(Session& s, const Session::Json& groups) {
  using Json = Session::Json;
  // No price is passed beside arrData, so the total on screen has to come from the lines. Any
  // reply but a JSON true makes this return false.
  return s.value({{"command", "pushScene"},
                  {"storyboard", "Shopping"},
                  {"identifier", "RVConfirmOrder"},
                  {"messages", Json::array({{{"name", "setIsFromProduct:"}, {"value", true}},
                                            {{"name", "initWithArrData:andPrice:initWithBlock:"},
                                             {"value", {{"arrData", groups}}}}})}}) == true;
}

}  // namespace tools::test
