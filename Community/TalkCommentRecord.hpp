#pragma once

#include "Platform/base/Value.hpp"

#include <string>

/// One comment on a car-mate talk as the product server sends it, a dictionary of texts:
/// "avator", "nickname", "probrandimg", "userid", "trcontent", "createtime", "cityname".
namespace TalkCommentRecord {

// The floor of the comment at `row` (from 0): "沙发" for the first, then "2楼", "3楼" ...
std::string floorText(long row);
// Whether the talk's poster wrote the comment: the two "userid" texts are equal.
bool isByPoster(const base::Value& comment, const base::Value& posterId);

}  // namespace TalkCommentRecord
