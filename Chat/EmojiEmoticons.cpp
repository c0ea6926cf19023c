/*
 * Builds emoji strings in two independent ways: as a list made from the kEmoticonCodes table, and
 * one at a time through named methods that each hold their own code point. Both paths end in
 * Emoji::emojiWithCode, which does the UTF-8 encoding, so no bytes are written here.
 * Emoji::allEmoji forwards to the list built here, so the two classes call each other; this does
 * not recurse, because emojiWithCode calls nothing back. Nothing is cached or shared between
 * calls: each one returns new strings that the caller owns.
 */
#include "Chat/EmojiEmoticons.hpp"

#include "Chat/Emoji.hpp"

// Keeps the order of kEmoticonCodes, and that order is the panel's layout: Emoji::allEmoji
// promises index = row × 8 + column, so index 10 is row 1, column 2. Inserting or moving a code
// shifts the faces after it. ConvertToCommonEmoticonsHelper has its own table of 35 faces, so a
// code added only to kEmoticonCodes would be listed here yet stay a plain emoji when texts are
// converted.
std::vector<std::string> EmojiEmoticons::allEmoticons() {
  std::vector<std::string> faces;
  // The final size is known, so the list's storage is allocated once instead of growing during the
  // loop.
  faces.reserve(kEmoticonCodes.size());
  // Codes are not checked or filtered: a duplicate gives a duplicate face, and a code outside
  // U+10000 to U+3FFFF would come out as a different character, because the encoder's lead byte is
  // fixed at F0.
  for (std::uint32_t code : kEmoticonCodes) { faces.push_back(Emoji::emojiWithCode(code)); }
  return faces;
}

// The result is one character but four bytes: 0x1F600 gives F0 9F 98 80, so size() is 4 and
// cutting off a single byte leaves broken UTF-8. This method and the named ones after it do not
// consult kEmoticonCodes, so changing a code here leaves the panel as it is.
std::string EmojiEmoticons::grinningFace() {
  return Emoji::emojiWithCode(0x1F600);
}
std::string EmojiEmoticons::grinningFaceWithSmilingEyes() {
  return Emoji::emojiWithCode(0x1F601);
}
std::string EmojiEmoticons::faceWithTearsOfJoy() {
  return Emoji::emojiWithCode(0x1F602);
}
std::string EmojiEmoticons::smilingFaceWithOpenMouth() {
  return Emoji::emojiWithCode(0x1F603);
}
std::string EmojiEmoticons::smilingFaceWithOpenMouthAndSmilingEyes() {
  return Emoji::emojiWithCode(0x1F604);
}
std::string EmojiEmoticons::smilingFaceWithOpenMouthAndColdSweat() {
  return Emoji::emojiWithCode(0x1F605);
}
std::string EmojiEmoticons::smilingFaceWithOpenMouthAndTightlyClosedEyes() {
  return Emoji::emojiWithCode(0x1F606);
}
std::string EmojiEmoticons::smilingFaceWithHalo() {
  return Emoji::emojiWithCode(0x1F607);
}
std::string EmojiEmoticons::smilingFaceWithHorns() {
  return Emoji::emojiWithCode(0x1F608);
}
std::string EmojiEmoticons::winkingFace() {
  return Emoji::emojiWithCode(0x1F609);
}
std::string EmojiEmoticons::smilingFaceWithSmilingEyes() {
  return Emoji::emojiWithCode(0x1F60A);
}
std::string EmojiEmoticons::faceSavouringDeliciousFood() {
  return Emoji::emojiWithCode(0x1F60B);
}
std::string EmojiEmoticons::relievedFace() {
  return Emoji::emojiWithCode(0x1F60C);
}
std::string EmojiEmoticons::smilingFaceWithHeartShapedEyes() {
  return Emoji::emojiWithCode(0x1F60D);
}
std::string EmojiEmoticons::smilingFaceWithSunglasses() {
  return Emoji::emojiWithCode(0x1F60E);
}
std::string EmojiEmoticons::smirkingFace() {
  return Emoji::emojiWithCode(0x1F60F);
}
// Only the last byte differs from the faces above: the low six bits of 0x1F610 are 0x10, giving F0
// 9F 98 90.
std::string EmojiEmoticons::neutralFace() {
  return Emoji::emojiWithCode(0x1F610);
}
std::string EmojiEmoticons::expressionlessFace() {
  return Emoji::emojiWithCode(0x1F611);
}
std::string EmojiEmoticons::unamusedFace() {
  return Emoji::emojiWithCode(0x1F612);
}
std::string EmojiEmoticons::faceWithColdSweat() {
  return Emoji::emojiWithCode(0x1F613);
}
std::string EmojiEmoticons::pensiveFace() {
  return Emoji::emojiWithCode(0x1F614);
}
std::string EmojiEmoticons::confusedFace() {
  return Emoji::emojiWithCode(0x1F615);
}
std::string EmojiEmoticons::confoundedFace() {
  return Emoji::emojiWithCode(0x1F616);
}
std::string EmojiEmoticons::kissingFace() {
  return Emoji::emojiWithCode(0x1F617);
}
std::string EmojiEmoticons::faceThrowingAKiss() {
  return Emoji::emojiWithCode(0x1F618);
}
std::string EmojiEmoticons::kissingFaceWithSmilingEyes() {
  return Emoji::emojiWithCode(0x1F619);
}
std::string EmojiEmoticons::kissingFaceWithClosedEyes() {
  return Emoji::emojiWithCode(0x1F61A);
}
std::string EmojiEmoticons::faceWithStuckOutTongue() {
  return Emoji::emojiWithCode(0x1F61B);
}
std::string EmojiEmoticons::faceWithStuckOutTongueAndWinkingEye() {
  return Emoji::emojiWithCode(0x1F61C);
}
std::string EmojiEmoticons::faceWithStuckOutTongueAndTightlyClosedEyes() {
  return Emoji::emojiWithCode(0x1F61D);
}
std::string EmojiEmoticons::disappointedFace() {
  return Emoji::emojiWithCode(0x1F61E);
}
std::string EmojiEmoticons::worriedFace() {
  return Emoji::emojiWithCode(0x1F61F);
}
std::string EmojiEmoticons::angryFace() {
  return Emoji::emojiWithCode(0x1F620);
}
std::string EmojiEmoticons::poutingFace() {
  return Emoji::emojiWithCode(0x1F621);
}
std::string EmojiEmoticons::cryingFace() {
  return Emoji::emojiWithCode(0x1F622);
}
std::string EmojiEmoticons::perseveringFace() {
  return Emoji::emojiWithCode(0x1F623);
}
std::string EmojiEmoticons::faceWithLookOfTriumph() {
  return Emoji::emojiWithCode(0x1F624);
}
std::string EmojiEmoticons::disappointedButRelievedFace() {
  return Emoji::emojiWithCode(0x1F625);
}
std::string EmojiEmoticons::frowningFaceWithOpenMouth() {
  return Emoji::emojiWithCode(0x1F626);
}
std::string EmojiEmoticons::anguishedFace() {
  return Emoji::emojiWithCode(0x1F627);
}
std::string EmojiEmoticons::fearfulFace() {
  return Emoji::emojiWithCode(0x1F628);
}
std::string EmojiEmoticons::wearyFace() {
  return Emoji::emojiWithCode(0x1F629);
}
// Not the same face as sleepingFace, which is 0x1F634.
std::string EmojiEmoticons::sleepyFace() {
  return Emoji::emojiWithCode(0x1F62A);
}
std::string EmojiEmoticons::tiredFace() {
  return Emoji::emojiWithCode(0x1F62B);
}
std::string EmojiEmoticons::grimacingFace() {
  return Emoji::emojiWithCode(0x1F62C);
}
std::string EmojiEmoticons::loudlyCryingFace() {
  return Emoji::emojiWithCode(0x1F62D);
}
std::string EmojiEmoticons::faceWithOpenMouth() {
  return Emoji::emojiWithCode(0x1F62E);
}
std::string EmojiEmoticons::hushedFace() {
  return Emoji::emojiWithCode(0x1F62F);
}
std::string EmojiEmoticons::faceWithOpenMouthAndColdSweat() {
  return Emoji::emojiWithCode(0x1F630);
}
std::string EmojiEmoticons::faceScreamingInFear() {
  return Emoji::emojiWithCode(0x1F631);
}
std::string EmojiEmoticons::astonishedFace() {
  return Emoji::emojiWithCode(0x1F632);
}
std::string EmojiEmoticons::flushedFace() {
  return Emoji::emojiWithCode(0x1F633);
}
std::string EmojiEmoticons::sleepingFace() {
  return Emoji::emojiWithCode(0x1F634);
}
std::string EmojiEmoticons::dizzyFace() {
  return Emoji::emojiWithCode(0x1F635);
}
std::string EmojiEmoticons::faceWithoutMouth() {
  return Emoji::emojiWithCode(0x1F636);
}
std::string EmojiEmoticons::faceWithMedicalMask() {
  return Emoji::emojiWithCode(0x1F637);
}
std::string EmojiEmoticons::grinningCatFaceWithSmilingEyes() {
  return Emoji::emojiWithCode(0x1F638);
}
std::string EmojiEmoticons::catFaceWithTearsOfJoy() {
  return Emoji::emojiWithCode(0x1F639);
}
std::string EmojiEmoticons::smilingCatFaceWithOpenMouth() {
  return Emoji::emojiWithCode(0x1F63A);
}
std::string EmojiEmoticons::smilingCatFaceWithHeartShapedEyes() {
  return Emoji::emojiWithCode(0x1F63B);
}
std::string EmojiEmoticons::catFaceWithWrySmile() {
  return Emoji::emojiWithCode(0x1F63C);
}
std::string EmojiEmoticons::kissingCatFaceWithClosedEyes() {
  return Emoji::emojiWithCode(0x1F63D);
}
std::string EmojiEmoticons::poutingCatFace() {
  return Emoji::emojiWithCode(0x1F63E);
}
// The last code before the third byte changes: its low six bits are all set, giving F0 9F 98 BF.
std::string EmojiEmoticons::cryingCatFace() {
  return Emoji::emojiWithCode(0x1F63F);
}
// Here the low six bits wrap to zero and carry into the third byte, giving F0 9F 99 80. Code that
// recognises these faces by the prefix F0 9F 98 would miss this one and those below.
std::string EmojiEmoticons::wearyCatFace() {
  return Emoji::emojiWithCode(0x1F640);
}
// The codes jump from 0x1F640 to 0x1F645, so the named methods do not cover an unbroken range and
// a loop from the first code to the last would also produce four characters that have no method
// here.
std::string EmojiEmoticons::faceWithNoGoodGesture() {
  return Emoji::emojiWithCode(0x1F645);
}
std::string EmojiEmoticons::faceWithOkGesture() {
  return Emoji::emojiWithCode(0x1F646);
}
std::string EmojiEmoticons::personBowingDeeply() {
  return Emoji::emojiWithCode(0x1F647);
}
std::string EmojiEmoticons::seeNoEvilMonkey() {
  return Emoji::emojiWithCode(0x1F648);
}
std::string EmojiEmoticons::hearNoEvilMonkey() {
  return Emoji::emojiWithCode(0x1F649);
}
std::string EmojiEmoticons::speakNoEvilMonkey() {
  return Emoji::emojiWithCode(0x1F64A);
}
std::string EmojiEmoticons::happyPersonRaisingOneHand() {
  return Emoji::emojiWithCode(0x1F64B);
}
std::string EmojiEmoticons::personRaisingBothHandsInCelebration() {
  return Emoji::emojiWithCode(0x1F64C);
}
std::string EmojiEmoticons::personFrowning() {
  return Emoji::emojiWithCode(0x1F64D);
}
// A person, unlike poutingFace (0x1F621) and poutingCatFace (0x1F63E).
std::string EmojiEmoticons::personWithPoutingFace() {
  return Emoji::emojiWithCode(0x1F64E);
}
// The highest code with a named method, encoded as F0 9F 99 8F.
std::string EmojiEmoticons::personWithFoldedHands() {
  return Emoji::emojiWithCode(0x1F64F);
}
