/*
 * Builds talk and comment rows in memory from a few parameters and fixed texts. The list builders
 * call the row builders once per element and collect the results in a new array. Numbers such as
 * the user id and the counters are held as text, so code reading these rows has to cope with
 * strings.
 */
#pragma once

#include "Platform/base/Value.hpp"

#include <string>

/// Talk and comment rows as the product server sends them, for the talk screens' tests.
namespace talktest {

// An empty array results from a count of 0, so "topicimgarr" is present even in a talk without
// photos; photos(2) ends in p0.jpg and p1.jpg.
inline base::Value photos(int count) {
  base::Value list = base::Value::array();
  for (int i = 0; i < count; ++i) { list.append("http://img.test/p" + std::to_string(i) + ".jpg"); }
  return list;
}

inline base::Value talk(const std::string& id, int photoCount = 0, const std::string& content = "周末去哪里自驾？") {
  return base::Value::dictionary({{"carmatetopicid", id},
                                  {"userid", "5001"},
                                  {"avator", "http://img.test/a.png"},
                                  {"nickname", "追风少年"},
                                  {"topicisgood", "0"},
                                  {"topiccontent", content},
                                  {"probrandimg", "http://img.test/brand.png"},
                                  {"topicimgarr", photos(photoCount)},
                                  {"topiccomnum", "2"},
                                  {"topiczan", "3"},
                                  {"createtime", "2026-12-01 10:00:00"}});
}

// Ids count up from the given start: talks(10, 3) yields "10", "11" and "12", which lets two pages
// be made without overlapping ids.
inline base::Value talks(int from, int count) {
  base::Value list = base::Value::array();
  for (int i = 0; i < count; ++i) { list.append(talk(std::to_string(from + i))); }
  return list;
}

inline base::Value comment(const std::string& userId, const std::string& text) {
  return base::Value::dictionary({{"avator", ""},
                                  {"nickname", "静静"},
                                  {"probrandimg", ""},
                                  {"userid", userId},
                                  {"trcontent", text},
                                  {"createtime", "2026-12-03 22:01:10"},
                                  {"cityname", "北京"}});
}

// The rows share one user and differ in their text, whose number starts at 0.
inline base::Value comments(int count, const std::string& userId = "5002") {
  base::Value list = base::Value::array();
  for (int i = 0; i < count; ++i) { list.append(comment(userId, "评论" + std::to_string(i))); }
  return list;
}

}  // namespace talktest
