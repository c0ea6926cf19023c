#include "Chat/VXAudioRecorderUtil.hpp"
#include "Chat/VXCDDeviceManager.hpp"

#include <cmath>

bool VXCDDeviceManager::vxCheckMicrophoneAvailability() {
  // The handler runs inside the request once the user has decided; until then the
  // answer is the one before the request.
  auto granted = std::make_shared<bool>(false);
  media::AudioSession::sharedInstance().requestRecordPermission([granted](bool yes) { *granted = yes; });
  return *granted;
}

double VXCDDeviceManager::vxPeekRecorderVoiceMeter() {
  auto recorder = VXAudioRecorderUtil::recorder();
  if (!recorder || !recorder->isRecording()) { return 0; }
  recorder->updateMeters();
  return std::pow(10.0, 0.05 * recorder->peakPowerForChannel(0));
}
