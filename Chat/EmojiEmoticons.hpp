/*
 * Holds the emoji panel's faces as code points and declares functions that return faces as
 * strings. The array is the grid: FacialView puts entry i at row i / 8, column i % 8 and uses i as
 * the button's tag, so reordering the codes moves faces on screen. Its 35 entries fill four rows
 * and three cells of the fifth; entry 34, 0x1F44D, lands at row 4, column 2. All of them lie in
 * the range Emoji::emojiWithCode can encode: 0x1F60A becomes the bytes F0 9F 98 8A. FacialView
 * gets the list through Emoji::allEmoji.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// The faces of the chat's emoji panel by code point: the 35 of the panel in grid order,
/// and single smileys by name (U+1F600 to U+1F640 and U+1F645 to U+1F64F, U+1F641 to
/// U+1F644 left out), which the panel does not offer.
class EmojiEmoticons {
 public:
  // All members are static, so there is no state to hold and no instance to make.
  EmojiEmoticons() = delete;

  // The code points of the panel's faces, in grid order (index = row × 8 + column).
  static constexpr std::array<std::uint32_t, 35> kEmoticonCodes{
      0x1F60A, 0x1F603, 0x1F609, 0x1F62E, 0x1F60B, 0x1F60E, 0x1F621, 0x1F616, 0x1F633, 0x1F61E, 0x1F62D, 0x1F610,
      0x1F607, 0x1F62C, 0x1F606, 0x1F631, 0x1F385, 0x1F634, 0x1F615, 0x1F637, 0x1F62F, 0x1F60F, 0x1F611, 0x1F496,
      0x1F494, 0x1F319, 0x1F31F, 0x1F31E, 0x1F308, 0x1F60D, 0x1F61A, 0x1F48B, 0x1F339, 0x1F342, 0x1F44D,
  };

  // The panel's 35 faces: a string per code of kEmoticonCodes, same order.
  static std::vector<std::string> allEmoticons();

  // The named faces, in code-point order.
  static std::string grinningFace();
  // Down to wearyCatFace each declaration stands one code point after the one above it, so a
  // face's code follows from its place: grinningFace is U+1F600, this one U+1F601, and
  // neutralFace, sixteen places after the first, U+1F610.
  static std::string grinningFaceWithSmilingEyes();
  static std::string faceWithTearsOfJoy();
  static std::string smilingFaceWithOpenMouth();
  static std::string smilingFaceWithOpenMouthAndSmilingEyes();
  static std::string smilingFaceWithOpenMouthAndColdSweat();
  static std::string smilingFaceWithOpenMouthAndTightlyClosedEyes();
  static std::string smilingFaceWithHalo();
  static std::string smilingFaceWithHorns();
  static std::string winkingFace();
  static std::string smilingFaceWithSmilingEyes();
  static std::string faceSavouringDeliciousFood();
  static std::string relievedFace();
  static std::string smilingFaceWithHeartShapedEyes();
  static std::string smilingFaceWithSunglasses();
  static std::string smirkingFace();
  static std::string neutralFace();
  static std::string expressionlessFace();
  static std::string unamusedFace();
  static std::string faceWithColdSweat();
  static std::string pensiveFace();
  static std::string confusedFace();
  static std::string confoundedFace();
  static std::string kissingFace();
  static std::string faceThrowingAKiss();
  static std::string kissingFaceWithSmilingEyes();
  static std::string kissingFaceWithClosedEyes();
  static std::string faceWithStuckOutTongue();
  static std::string faceWithStuckOutTongueAndWinkingEye();
  static std::string faceWithStuckOutTongueAndTightlyClosedEyes();
  static std::string disappointedFace();
  static std::string worriedFace();
  static std::string angryFace();
  static std::string poutingFace();
  static std::string cryingFace();
  static std::string perseveringFace();
  static std::string faceWithLookOfTriumph();
  static std::string disappointedButRelievedFace();
  static std::string frowningFaceWithOpenMouth();
  static std::string anguishedFace();
  static std::string fearfulFace();
  static std::string wearyFace();
  static std::string sleepyFace();
  static std::string tiredFace();
  static std::string grimacingFace();
  static std::string loudlyCryingFace();
  static std::string faceWithOpenMouth();
  // U+1F62F, entry 20 of the panel. Its neighbour faceWithOpenMouth is U+1F62E, entry 3, so the
  // two similar faces must not be swapped.
  static std::string hushedFace();
  static std::string faceWithOpenMouthAndColdSweat();
  static std::string faceScreamingInFear();
  static std::string astonishedFace();
  static std::string flushedFace();
  static std::string sleepingFace();
  static std::string dizzyFace();
  static std::string faceWithoutMouth();
  static std::string faceWithMedicalMask();
  // U+1F638. The highest panel code in this block is 0x1F637, the medical mask, so none of the
  // faces from here on is in the grid.
  static std::string grinningCatFaceWithSmilingEyes();
  static std::string catFaceWithTearsOfJoy();
  static std::string smilingCatFaceWithOpenMouth();
  static std::string smilingCatFaceWithHeartShapedEyes();
  static std::string catFaceWithWrySmile();
  static std::string kissingCatFaceWithClosedEyes();
  static std::string poutingCatFace();
  static std::string cryingCatFace();
  static std::string wearyCatFace();
  // The sequence jumps here from U+1F640 to U+1F645, then runs on without a gap to U+1F64F.
  static std::string faceWithNoGoodGesture();
  static std::string faceWithOkGesture();
  static std::string personBowingDeeply();
  static std::string seeNoEvilMonkey();
  static std::string hearNoEvilMonkey();
  static std::string speakNoEvilMonkey();
  static std::string happyPersonRaisingOneHand();
  static std::string personRaisingBothHandsInCelebration();
  static std::string personFrowning();
  static std::string personWithPoutingFace();
  static std::string personWithFoldedHands();
};
