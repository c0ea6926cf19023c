#include "Chat/ConvertToCommonEmoticonsHelper.hpp"

#include "Chat/Emoji.hpp"
#include "Chat/EmojiEmoticons.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(EmojiTest, EmojiWithCodeMakesTheFourByteCharacter) {
  EXPECT_EQ(Emoji::emojiWithCode(0x1F60A), "😊");
  EXPECT_EQ(Emoji::emojiWithCode(0x1F44D), "👍");
  EXPECT_EQ(Emoji::emojiWithCode(0x10000), "\U00010000");
  EXPECT_EQ(Emoji::emojiWithCode(0x3FFFF), "\U0003FFFF");
}

TEST(EmojiTest, ThePanelHasThirtyFiveDistinctFacesInGridOrderAndTheNamedOnesFollowTheirCodes) {
  const auto faces = Emoji::allEmoji();
  ASSERT_EQ(faces.size(), 35u);
  EXPECT_EQ(faces, EmojiEmoticons::allEmoticons());
  EXPECT_EQ(faces.front(), "😊");  // row 0, column 0
  EXPECT_EQ(faces[8], "😳");       // row 1, column 0
  EXPECT_EQ(faces.back(), "👍");   // row 4, column 2
  EXPECT_EQ(std::set<std::string>(faces.begin(), faces.end()).size(), 35u);
  // The conversion table and the panel list the same faces in the same order.
  for (size_t i = 0; i < faces.size(); ++i) {
    EXPECT_EQ(ConvertToCommonEmoticonsHelper::table()[i].face, faces[i]) << i;
  }

  EXPECT_EQ(EmojiEmoticons::grinningFace(), "😀");           // U+1F600, the first
  EXPECT_EQ(EmojiEmoticons::faceWithMedicalMask(), "😷");    // U+1F637
  EXPECT_EQ(EmojiEmoticons::faceWithNoGoodGesture(), "🙅");  // U+1F645: 1F641-1F644 left out
  EXPECT_EQ(EmojiEmoticons::personWithFoldedHands(), "🙏");  // U+1F64F, the last
}

TEST(ConvertToCommonEmoticonsHelperTest, FacesBecomeCodesAndBackAndEverythingElseIsKept) {
  const std::string typed = "你😃好";
  const std::string sent = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(typed);
  EXPECT_EQ(sent, "你[:D]好");
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(sent), typed);

  // A face outside the table travels as it is; a code the user typed shows as its face.
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToCommonEmoticons("😀 ok"), "😀 ok");
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons("看[:D][:D]"), "看😃😃");
  // Codes that look alike stay apart.
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons("[:'(][:(]"), "😭😞");
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons("[(D)][:D]"), "👍😃");
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons("[:d] [:D"), "[:d] [:D");

  // Every face of the panel round-trips through its code.
  std::string all;
  for (const auto& face : Emoji::allEmoji()) { all += face; }
  const std::string codes = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(all);
  EXPECT_EQ(codes.find("\xF0"), std::string::npos) << codes;
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(codes), all);
}

TEST(ConvertToCommonEmoticonsHelperTest, ShowingSomethingThatIsNotATextGivesTheEmptyText) {
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(std::string_view()), "");
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(base::Value()), "");
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(base::Value::null()), "");
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(base::Value(42)), "");
  EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(base::Value("[(F)]")), "🌹");
}

}  // namespace
