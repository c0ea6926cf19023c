/*
 * Answers place lookups from a directory and delivers them through the main run loop. The lookup
 * runs at once, inside the call; only the completion waits for a later turn. A request record
 * shared by the pending list and the posted task carries a done flag, so whichever of answering
 * and cancelling comes first runs the completion.
 */
#include "Platform/geo/Geocoder.hpp"

#include "Platform/base/RunLoop.hpp"

namespace geo {

namespace {

base::Result<std::vector<Placemark>> orNoResult(std::vector<Placemark> placemarks) {
  if (placemarks.empty()) { return base::Error{kErrorGeocodeFoundNoResult, "no place found"}; }
  return placemarks;
}

void complete(const Geocoder::Completion& completion, const base::Result<std::vector<Placemark>>& answer) {
  if (!completion) { return; }
  if (answer.ok()) {
    completion(answer.value(), std::nullopt);
  } else {
    completion({}, answer.error());
  }
}

}  // namespace

std::shared_ptr<Geocoder> Geocoder::create(std::shared_ptr<PlaceDirectory> directory) {
  if (!directory) { directory = PlaceDirectory::system(); }
  return std::shared_ptr<Geocoder>(new Geocoder(std::move(directory)));
}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
  base::assertMainThread();
  // A queued answer replaces the directory lookup and is passed on as it is, even if it is an
  // error.
  auto queued = directory_->takeQueued();
  answerLater(std::move(completion), queued ? *queued : orNoResult(directory_->reverse(location.coordinate)));
}

void Geocoder::geocodeAddressString(const std::string& address, Completion completion) {
  base::assertMainThread();
  auto queued = directory_->takeQueued();
  answerLater(std::move(completion), queued ? *queued : orNoResult(directory_->forward(address)));
}

void Geocoder::cancelGeocode() {
  base::assertMainThread();
  for (const auto& request : pending_) {
    if (request->done) { continue; }
    // The answer task posted earlier still runs; this flag makes it return without touching the
    // moved-out completion.
    request->done = true;
    base::RunLoop::main().post([completion = std::move(request->completion)] {
      complete(completion, base::Error{kErrorGeocodeCanceled, "geocoding cancelled"});
    });
  }
  pending_.clear();
}

bool Geocoder::isGeocoding() const {
  for (const auto& request : pending_) {
    // Answered requests stay in the list until the next request or cancel, so a non-empty list
    // does not mean work is waiting.
    if (!request->done) { return true; }
  }
  return false;
}

void Geocoder::answerLater(Completion completion, base::Result<std::vector<Placemark>> answer) {
  std::erase_if(pending_, [](const auto& r) { return r->done; });
  auto request = std::make_shared<Request>(Request{std::move(completion), false});
  pending_.push_back(request);
  // The task holds the request, not the geocoder: a geocoder dropped by its owner
  // still answers what it was asked.
  base::RunLoop::main().post([request, answer = std::move(answer)] {
    if (request->done) { return; }
    // Set before the completion runs, so a completion that calls isGeocoding or cancelGeocode
    // finds this request already finished.
    request->done = true;
    auto completion = std::move(request->completion);  // nothing captured outlives the answer
    complete(completion, answer);
  });
}

}  // namespace geo
