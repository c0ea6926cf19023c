/*
 * Voice messages are played, stopped and swapped through one manager, and pictures are opened in
 * its browser, with the results checked in the model, the chat store and the audio device. The
 * fixture installs a simulated audio backend and resets the device manager before a test, and
 * undoes both after it. storedVoice() supplies a message that can be read back from the store, and
 * recorder() collects the manager's completion calls in calls_. A true answer from
 * prepareMessageAudioModel means that the voice is now to be played; false means that it was
 * stopped or is not playable.
 */
#include "Chat/MessageReadManager.hpp"

#include "Chat/VXCDDeviceManager.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/media/AudioBackend.hpp"
#include "Platform/sdk/ChatStore.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/Chat/ChatRowTestSupport.hpp"
#include "tests/Chat/VoiceTestFiles.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

namespace {

using chatrowtest::imageModel;
using chatrowtest::textModel;
using chatrowtest::voiceModel;

// One call of the completion. A null previous means that no voice was playing before, and a null
// current that none plays now.
struct ReadManagerCall {
  std::shared_ptr<MessageModel> previous;
  std::shared_ptr<MessageModel> current;
};

class MessageReadManagerTest : public appcore::test::ScreenTest {
 protected:
  // The ASSERT macros return from the function and so cannot be used in a constructor. A failed
  // open is therefore recorded while store_ stays null, and storedVoice() uses store_ without a
  // check.
  MessageReadManagerTest() {
    backend_ = media::SimulatedAudioBackend::create();
    media::AudioBackend::setCurrent(backend_);
    VXCDDeviceManager::resetForTesting();
    auto opened = sdk::ChatStore::open(base::Files::home() / "chatstore");
    EXPECT_TRUE(opened.ok());
    if (opened.ok()) { store_ = opened.value(); }
  }
  // The device manager is reset while backend_ is still the current backend. The fixture's own
  // reference keeps the backend alive until the members are destroyed.
  ~MessageReadManagerTest() override {
    VXCDDeviceManager::resetForTesting();
    media::AudioBackend::setCurrent(nullptr);
  }

  // A received voice whose message is in the store, with the sender's MessageExt.
  std::shared_ptr<MessageModel> storedVoice() {
    auto m = voiceModel(2);
    m->message()->conversationId = "13800000004";
    m->message()->ext = base::Value::dictionary({{"nickname", "老客户"}, {"avator", "http://img.test/a.jpg"}});
    m->message()->store = store_;
    // Inserted after ext is filled, so the stored copy starts with nickname and avator but without
    // isPlayed.
    EXPECT_TRUE(store_->insertMessage(*m->message()));
    return m;
  }

  MessageReadManager::UpdateViewCompletion recorder() {
    // The closure captures this, so it must not be called once the fixture is gone.
    return [this](const auto& previous, const auto& current) { calls_.push_back({previous, current}); };
  }

  std::shared_ptr<media::SimulatedAudioBackend> backend_;
  std::shared_ptr<sdk::ChatStore> store_;
  std::shared_ptr<MessageReadManager> manager_ = MessageReadManager::defaultManager();
  std::vector<ReadManagerCall> calls_;
};

TEST_F(MessageReadManagerTest, TheFirstPlayMarksTheVoicePlayedInTheModelAndTheStoredExtension) {
  auto voice = storedVoice();
  EXPECT_TRUE(manager_->prepareMessageAudioModel(voice, recorder()));
  EXPECT_TRUE(voice->isPlaying());
  EXPECT_TRUE(voice->isPlayed());
  EXPECT_EQ(manager_->audioMessageModel(), voice);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].previous, nullptr);
  EXPECT_EQ(calls_[0].current, voice);

  // Read back by key, so that the stored copy is checked and not the model the manager was given.
  auto stored = store_->message(voice->message()->key());
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->ext["isPlayed"].boolValue());
  EXPECT_EQ(stored->ext["nickname"].text(), "老客户");  // the rest of MessageExt kept
  EXPECT_EQ(stored->ext["avator"].text(), "http://img.test/a.jpg");
}

TEST_F(MessageReadManagerTest, TappingThePlayingVoiceStopsTheDevicesPlayback) {
  auto voice = storedVoice();
  const auto wav = base::Files::home() / "Library/appdata/chatbuffer/v.wav";
  std::filesystem::create_directories(wav.parent_path());
  voicetest::writeBytes(wav, voicetest::wavBytes({}, voicetest::toneBytes(16000)));
  ASSERT_TRUE(manager_->prepareMessageAudioModel(voice));
  auto device = VXCDDeviceManager::sharedInstance();
  // The test starts the sound itself, so that there is real playback on the device for the second
  // tap to stop.
  device->asyncPlayingWithPath(wav.string(), [](std::optional<base::Error>) {});
  ASSERT_TRUE(device->isPlaying());

  // The held voice is still marked as playing, so the same call now means stop, and the stop has
  // to reach the device as well as the model.
  EXPECT_FALSE(manager_->prepareMessageAudioModel(voice, recorder()));
  EXPECT_FALSE(device->isPlaying());
  EXPECT_FALSE(voice->isPlaying());
  EXPECT_TRUE(voice->isPlayed());  // never goes back
  EXPECT_EQ(manager_->audioMessageModel(), nullptr);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].previous, voice);
  EXPECT_EQ(calls_[0].current, nullptr);
}

TEST_F(MessageReadManagerTest, AnotherVoiceTakesOverFromThePlayingOne) {
  auto a = storedVoice();
  auto b = storedVoice();
  // No recorder for the first play, so calls_ holds just the takeover.
  ASSERT_TRUE(manager_->prepareMessageAudioModel(a));
  EXPECT_TRUE(manager_->prepareMessageAudioModel(b, recorder()));
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  // One call reports both ends of the change, not a stop followed by a start.
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].previous, a);
  EXPECT_EQ(calls_[0].current, b);
}

TEST_F(MessageReadManagerTest, TappingTheLastVoiceAgainAfterItsStateWasClearedPlaysIt) {
  auto voice = storedVoice();
  ASSERT_TRUE(manager_->prepareMessageAudioModel(voice));
  voice->setIsPlaying(false);  // e.g. the row's state reset while the manager still holds it
  // Being the held model is not enough for a stop: with isPlaying false the same voice starts
  // again.
  EXPECT_TRUE(manager_->prepareMessageAudioModel(voice, recorder()));
  EXPECT_TRUE(voice->isPlaying());
  EXPECT_EQ(manager_->audioMessageModel(), voice);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].current, voice);
}

TEST_F(MessageReadManagerTest, StoppingAnswersThePlayingModelOnce) {
  auto voice = storedVoice();
  EXPECT_EQ(manager_->stopMessageAudioModel(), nullptr);
  ASSERT_TRUE(manager_->prepareMessageAudioModel(voice));
  EXPECT_EQ(manager_->stopMessageAudioModel(), voice);
  EXPECT_FALSE(voice->isPlaying());
  // The stop above let the model go, so there is nothing left to answer.
  EXPECT_EQ(manager_->stopMessageAudioModel(), nullptr);
}

TEST_F(MessageReadManagerTest, OtherKindsAndVoicesWithoutExtensionChangeNothingStored) {
  auto text = textModel("你好");
  // Neither a text nor null is playable: the answer is false and the completion is not called.
  EXPECT_FALSE(manager_->prepareMessageAudioModel(text, recorder()));
  EXPECT_FALSE(manager_->prepareMessageAudioModel(nullptr, recorder()));
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(manager_->audioMessageModel(), nullptr);

  // Marked in the model only; the message keeps having no extension.
  auto bare = voiceModel(1);
  EXPECT_TRUE(manager_->prepareMessageAudioModel(bare));
  EXPECT_TRUE(bare->isPlayed());
  EXPECT_FALSE(bare->message()->ext.isDictionary());

  // An extension that already says played is not written again.
  auto played = storedVoice();
  played->message()->ext.set("isPlayed", true);
  base::Value before = played->message()->ext;
  EXPECT_TRUE(manager_->prepareMessageAudioModel(played));
  // Identity, not equality: a new dictionary with the same contents would fail here.
  EXPECT_TRUE(played->message()->ext.isSameObject(before));
}

TEST_F(MessageReadManagerTest, PicturesAndAddressesOpenInABrowserOverTheWholeApp) {
  auto picture = ui::Image::withColor(ui::Color::red(), {20, 10});
  // Images and addresses may be mixed in one list. An image ends up in the photo's image field, a
  // string in its url.
  manager_->showBrowserWithImages({picture, std::string("http://img.test/full.jpg")});
  env_.runUntilIdle();
  auto navigation = manager_->photoNavigationController();
  EXPECT_EQ(window_->rootViewController()->presentedViewController(), navigation);
  EXPECT_EQ(navigation->topViewController(), manager_->photoBrowser());
  ASSERT_EQ(manager_->photoBrowser()->numberOfPhotos(), 2);
  EXPECT_EQ(manager_->photoBrowser()->photos()[0].image, picture);
  EXPECT_EQ(manager_->photoBrowser()->photos()[1].url, "http://img.test/full.jpg");
  EXPECT_FALSE(manager_->photoBrowser()->displaySelectionButtons());
  EXPECT_FALSE(manager_->photoBrowser()->enableGrid());
  EXPECT_TRUE(manager_->photoBrowser()->zoomPhotosToFill());
  // Two photos have the indexes 0 and 1, so 2 answers an empty optional instead of reading past
  // the end.
  EXPECT_FALSE(manager_->photoAtIndex(*manager_->photoBrowser(), 2).has_value());

  // An empty list shows the previous photos again.
  manager_->photoBrowser()->done();
  env_.runUntilIdle();
  manager_->showBrowserWithImages({});
  env_.runUntilIdle();
  EXPECT_EQ(window_->rootViewController()->presentedViewController(), navigation);
  EXPECT_EQ(manager_->photoBrowser()->numberOfPhotos(), 2);
}

}  // namespace
