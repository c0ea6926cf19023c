/*
 * Records one voice file at a time through a process-wide instance. Starting creates a recorder
 * and answers its completion before returning; stopping only stores a completion and asks the
 * recorder to end. The finish callback then releases the recorder and hands over the path.
 * Cancelling detaches the delegate first, so neither step follows.
 */
#include "Chat/VXAudioRecorderUtil.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/RunLoop.hpp"

#include <filesystem>

std::shared_ptr<VXAudioRecorderUtil> VXAudioRecorderUtil::sharedInstance() {
  static auto* instance = new std::shared_ptr<VXAudioRecorderUtil>(new VXAudioRecorderUtil());  // never destroyed
  return *instance;
}

bool VXAudioRecorderUtil::isRecording() {
  return sharedInstance()->recorder_ != nullptr;
}

std::shared_ptr<media::AudioRecorder> VXAudioRecorderUtil::recorder() {
  return sharedInstance()->recorder_;
}

// Built on first use and then reused; the returned reference holds until resetForTesting clears
// the cache. Mono 16-bit samples at 8000 Hz take 8000 * 2 * 1 = 16000 bytes per second, so ten
// seconds come to 160000 bytes of sound data.
const media::RecordSettings& VXAudioRecorderUtil::recordSetting() {
  auto self = sharedInstance();
  if (!self->recordSetting_) {
    media::RecordSettings settings;
    settings.sampleRate = 8000.0;
    settings.formatId = media::RecordSettings::kFormatLinearPCM;
    settings.linearPcmBitDepth = 16;
    settings.numberOfChannels = 1;
    self->recordSetting_ = settings;
  }
  return *self->recordSetting_;
}

void VXAudioRecorderUtil::asyncStartRecordingWithPreparePath(const std::string& path, StartCompletion completion) {
  base::assertMainThread();
  auto self = sharedInstance();
  // Only the extension changes: "voice/a.amr" becomes "voice/a.wav", and a bare "voice/a" gains
  // ".wav".
  const std::string wavPath = std::filesystem::path(path).replace_extension("wav").string();
  auto made = media::AudioRecorder::create(wavPath, recordSetting());
  // A recorder that cannot capture is refused here too: a recording that never ends
  // would leave the caller waiting.
  bool started = made.ok();
  if (started) {
    self->recorder_ = made.value();
    self->startDate_ = base::Clock::current().wallNow();
    self->recorder_->setMeteringEnabled(true);
    self->recorder_->setDelegate(self);
    started = self->recorder_->record();
  }
  if (!started) {
    // Released before the completion runs, so isRecording() is already false when the caller hears
    // of the failure.
    self->recorder_.reset();
    if (completion) { completion(base::Error{kErrorRecorderInit, "Failed to initialize AVAudioRecorder"}); }
    return;
  }
  if (completion) { completion(std::nullopt); }
}

void VXAudioRecorderUtil::asyncStopRecordingWithCompletion(StopCompletion completion) {
  base::assertMainThread();
  auto self = sharedInstance();
  if (!self->recorder_) { return; }
  self->stopCompletion_ = std::move(completion);
  // recorder_ stays set until the finish callback, so isRecording() remains true in between.
  self->recorder_->stop();  // the end is reported on the run loop
}

void VXAudioRecorderUtil::cancelCurrentRecording() {
  base::assertMainThread();
  auto self = sharedInstance();
  if (self->recorder_) {
    // Detached before stop(), so that the end of a cancelled recording is not delivered here.
    self->recorder_->setDelegate({});
    if (self->recorder_->isRecording()) { self->recorder_->stop(); }
  }
  self->recorder_.reset();
  self->stopCompletion_ = nullptr;
}

void VXAudioRecorderUtil::resetForTesting() {
  auto self = sharedInstance();
  if (self->recorder_) { self->recorder_->setDelegate({}); }
  self->recorder_.reset();
  self->recordSetting_.reset();
  self->stopCompletion_ = nullptr;
}

void VXAudioRecorderUtil::audioRecorderDidFinishRecording(media::AudioRecorder& recorder, bool successfully) {
  if (&recorder != recorder_.get()) { return; }  // a recorder already let go
  const std::string path = recorder.path();
  // Cleared before the call: the completion may start the next recording.
  auto completion = std::move(stopCompletion_);
  stopCompletion_ = nullptr;
  // Holds the recorder until the completion has returned, while recorder_ is already free for a
  // new recording.
  auto keep = std::move(recorder_);
  recorder_.reset();
  if (completion) { completion(successfully ? path : std::string()); }
}

// Leaves the recorder and the pending completion in place; the finish callback or a cancel clears
// them.
void VXAudioRecorderUtil::audioRecorderEncodeErrorDidOccur(media::AudioRecorder& /*recorder*/,
                                                           const base::Error& /*error*/) {}
