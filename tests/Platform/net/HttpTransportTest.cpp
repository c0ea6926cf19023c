/*
 * Runs the HTTP transport against a local scripted server and checks what reaches the server and
 * what comes back to the caller. A test scripts replies by path, builds an operation tied to a
 * record, starts it and runs the main loop until the record completes. The rule behind most tests
 * is that an operation reports exactly once, from the main loop and never inside start or cancel,
 * whether it succeeds, fails, times out, is cancelled or loses its transport. Tests that count
 * completions first stop the transport and empty the loop, so that a second report would be seen.
 */
#include "Platform/net/HttpTransport.hpp"

#include "Platform/base/BeforeExit.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/net/FormRequestBuilder.hpp"
#include "Platform/net/RequestOperation.hpp"
#include "tests/Platform/net/OperationRecorder.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace net::test {
namespace {

// Members are destroyed in reverse order, so the transport goes first, while the server and the
// task environment it works with still exist.
class HttpTransportTest : public testing::Test {
 protected:
  // Waits for every record to complete once.
  bool waitForAll(const std::vector<OperationRecord*>& records, double seconds = 20) {
    // A record passes as soon as it has one completion or more, and a timeout returns false.
    // Proving that there was exactly one is left to the counters, read after settle.
    return env_.runUntil(
        [&] { return std::all_of(records.begin(), records.end(), [](auto* r) { return r->completions() > 0; }); },
        seconds);
  }
  bool waitFor(OperationRecord& record, double seconds = 20) { return waitForAll({&record}, seconds); }
  // Stops the transport and runs what it posted: whatever would still arrive is in by now.
  void settle() {
    transport_.reset();
    env_.runUntilIdle();
  }
  // Builds the operation without starting it, so that a test can look at its request or cancel it
  // first. The record is filled in after this returns and must therefore outlive the transfer.
  std::shared_ptr<RequestOperation> post(const std::string& path, OperationRecord& record,
                                         const FormFields& fields = {}) {
    return recordedOperation(transport_, FormRequestBuilder::formRequest(server_.url(path), fields), record);
  }

  base::test::TaskEnvironment env_;
  FakeProductServer server_;
  std::shared_ptr<HttpTransport> transport_ = HttpTransport::create();
  const std::thread::id mainThread_ = std::this_thread::get_id();
};

TEST_F(HttpTransportTest, FormFieldsRoundTripExactly) {
  // The values carry the characters that have a meaning in a form body. "100%25%" would come back
  // as "100%%" if something decoded it twice, and the two "dup" entries must both arrive in this
  // order, which a map would not keep.
  const FormFields fields = {
      {"amp", "a&b"},
      {"eq", "a=b==c"},
      {"percent", "100%25%"},
      {"plus", "1+1 = 2"},
      {"space", " lead "},
      {"newline", "one\ntwo\r\n"},
      {"cjk", "连接超时，请稍后再试。"},
      {"k&=%+ 键", "v"},
      {"empty", ""},
      {"dup", "1"},
      {"dup", "2"},
  };
  OperationRecord record;
  post("/velotrix-web/commons/home/Home.quenx?behavior=getCityList", record, fields)->start();
  ASSERT_TRUE(waitFor(record));

  EXPECT_EQ(record.successes, 1) << record.error.text;
  ASSERT_EQ(server_.requestCount(), 1u);
  auto request = server_.request(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/velotrix-web/commons/home/Home.quenx");
  EXPECT_EQ(request.query, "behavior=getCityList");
  // rfind with position 0 is a test for a prefix, so a charset after the media type is allowed.
  EXPECT_EQ(request.contentType.rfind("application/x-www-form-urlencoded", 0), 0u) << request.contentType;
  EXPECT_EQ(request.fields, fields);
}

TEST_F(HttpTransportTest, MultipartPartsArriveInOrderWithNamesFileNamesAndTypes) {
  using namespace std::string_literals;
  // The s suffix makes a string of the literal's full length; built from a plain char pointer it
  // would end at the first zero byte. The dashes and line breaks check that binary data which
  // resembles a delimiter is left alone.
  const std::string png = "\x89PNG\r\n\x1a\n\0\0--\r\nbinary"s;
  auto request = FormRequestBuilder::multipartRequest(
      server_.url("/velotrix-web/commons/other/UploadImage.quenx?behavior=uploadimage"),
      {{"userid", "42"}, {"note", "a&b=c 中文\n"}}, [&](MultipartBody& body) {
        body.appendFilePart(png, "imgName0", "fileName0", "image/png");
        body.appendFilePart("second", "imgName1", "相片1.png", "image/png");
        // An empty file still makes a part, and its missing type arrives as
        // application/octet-stream, as the last expected part below shows.
        body.appendFilePart("", "imgName2", "empty.bin", "");
      });
  OperationRecord record;
  recordedOperation(transport_, request, record)->start();
  ASSERT_TRUE(waitFor(record));

  EXPECT_EQ(record.successes, 1) << record.error.text;
  auto received = server_.request(0);
  EXPECT_EQ(received.contentType.rfind("multipart/form-data; boundary=", 0), 0u) << received.contentType;
  EXPECT_EQ(received.query, "behavior=uploadimage");
  using Part = MultipartBody::Part;
  EXPECT_EQ(received.parts, (std::vector<Part>{
                                Part{"userid", "", "", "42"},
                                Part{"note", "", "", "a&b=c 中文\n"},
                                Part{"imgName0", "fileName0", "image/png", png},
                                Part{"imgName1", "相片1.png", "image/png", "second"},
                                Part{"imgName2", "empty.bin", "application/octet-stream", ""},
                            }));
}

TEST_F(HttpTransportTest, BoundaryFoundInAFileIsReplacedSoTheFileArrivesWhole) {
  MultipartBody body("XYZ");
  // With XYZ kept as the boundary, a reader would end the file after "before" and take the rest
  // for a second part called "forged".
  const std::string tricky = "before\r\n--XYZ\r\nContent-Disposition: form-data; name=\"forged\"\r\n\r\nx\r\n--XYZ--";
  body.appendFilePart(tricky, "file", "f.txt", "text/plain");
  auto encoded = body.encode();
  EXPECT_EQ(encoded.contentType.find("boundary=XYZ"), std::string::npos);

  UrlRequest request;
  request.url = server_.url("/upload");
  // Header and body must come from the same encode call, because the header names the boundary
  // that was chosen for exactly this body.
  request.setHeader("Content-Type", encoded.contentType);
  request.body = encoded.body;
  OperationRecord record;
  recordedOperation(transport_, request, record)->start();
  ASSERT_TRUE(waitFor(record));

  auto parts = server_.request(0).parts;
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].bytes, tricky);
}

TEST_F(HttpTransportTest, UploadProgressReachesTotalOnMainBeforeCompletion) {
  // 3 MB, or 3145728 bytes, gives the upload enough length to be reported in steps. The total is
  // larger than that, since it counts the whole body with its delimiters and part headers.
  const std::string photo(3 << 20, 'p');
  auto request = FormRequestBuilder::multipartRequest(
      server_.url("/upload"), {{"userid", "1"}},
      [&](MultipartBody& body) { body.appendFilePart(photo, "imgName0", "fileName0", "image/png"); });
  const auto total = static_cast<std::int64_t>(request.body.size());
  OperationRecord record;
  auto operation = recordedOperation(transport_, request, record, /*withProgress=*/true);
  operation->start();
  ASSERT_TRUE(waitFor(record));

  EXPECT_EQ(record.successes, 1) << record.error.text;
  ASSERT_FALSE(record.progress.empty());
  EXPECT_EQ(record.progress.back(), std::make_pair(total, total));
  EXPECT_FALSE(record.progressAfterCompletion);
  EXPECT_FALSE(record.progressOffMain);
  // Each entry is a pair of total and bytes sent. The total stays fixed and the sent count must
  // rise strictly, so a repeated value fails as well.
  for (size_t i = 0; i < record.progress.size(); ++i) {
    EXPECT_EQ(record.progress[i].first, total);
    if (i > 0) { EXPECT_GT(record.progress[i].second, record.progress[i - 1].second); }
  }
  // Part 0 is the userid field; the photo follows it.
  EXPECT_EQ(server_.request(0).parts.at(1).bytes.size(), photo.size());
}

TEST_F(HttpTransportTest, EachBadReplyEndsInOneTransferFailure) {
  struct Case {
    const char* path;
    ScriptedReply reply;
    int code;
  };
  // The rows also fix the order of the checks. The status comes first: a 500 with valid JSON is
  // still a bad status, and so is a 404 with HTML. The content type comes next, so good JSON sent
  // as text/plain or without a type is refused. Only a reply that passes both is parsed, where a
  // cut-off or empty body fails.
  const std::vector<Case> cases = {
      {"/status500", ScriptedReply::text(500, "application/json", R"({"status":1})"), kReplyBadStatus},
      {"/status404", ScriptedReply::text(404, "text/html", "<html>not found</html>"), kReplyBadStatus},
      {"/html", ScriptedReply::text(200, "text/html", "<html><body>维护中</body></html>"), kReplyBadContentType},
      {"/plain", ScriptedReply::text(200, "text/plain", R"({"status":1})"), kReplyBadContentType},
      {"/untyped", ScriptedReply::text(200, "", R"({"status":1})"), kReplyBadContentType},
      {"/truncated", ScriptedReply::text(200, "application/json", R"({"status":1,"msg":"o)"), kReplyNotJson},
      {"/empty", ScriptedReply::text(200, "application/json", ""), kReplyNotJson},
  };
  // Sized once and never grown, because the operations report into these elements and a
  // reallocation would move them.
  std::vector<OperationRecord> records(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    server_.setReply(cases[i].path, cases[i].reply);
    post(cases[i].path, records[i])->start();
  }
  std::vector<OperationRecord*> all;
  for (auto& r : records) { all.push_back(&r); }
  ASSERT_TRUE(waitForAll(all));
  // The wait ends at the first completion of each record. Settling lets any further one arrive, so
  // that failures would then read 2 instead of 1.
  settle();

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_EQ(records[i].successes, 0);
    EXPECT_EQ(records[i].failures, 1);
    EXPECT_EQ(records[i].error.code, cases[i].code) << records[i].error.text;
  }
}

TEST_F(HttpTransportTest, RepliesAreReadOffTheMainThreadWhenAsked) {
  // A 50 MB list reply parsed on the main thread held the UI for seconds.
  server_.setReply("/list", ScriptedReply::text(200, "application/json", R"({"status":1,"data":[1,2,3]})"));
  server_.setReply("/html", ScriptedReply::text(200, "text/html", "<html></html>"));
  // An empty slot means that the completion has not come yet, which an error result could not
  // express.
  std::vector<std::optional<base::Result<UrlResponse>>> results(3);
  auto start = [&](const char* path, bool readJson, size_t slot) {
    UrlRequest request = FormRequestBuilder::formRequest(server_.url(path), {});
    request.readJsonReply = readJson;
    TransferHandlers handlers;
    // The slot is captured by value because the handler runs after start has returned and its
    // parameters are gone.
    handlers.completion = [&results, slot](base::Result<UrlResponse> result) { results[slot] = std::move(result); };
    transport_->start(request, std::move(handlers));
  };
  start("/list", true, 0);
  start("/html", true, 1);
  start("/list", false, 2);
  ASSERT_TRUE(env_.runUntil([&] { return results[0] && results[1] && results[2]; }, 20));

  // There are two layers: the outer result tells whether the transfer worked, and json, when
  // present, is a result of its own that tells whether the reply could be read.
  ASSERT_TRUE(results[0]->ok() && results[0]->value().json);
  const auto& json = *results[0]->value().json;
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(json.value()["data"], base::Value::array({1, 2, 3}));
  // An HTML page is a successful transfer here; the refusal of its type sits in the inner result.
  ASSERT_TRUE(results[1]->ok() && results[1]->value().json);
  EXPECT_EQ(results[1]->value().json->error().code, kReplyBadContentType);
  ASSERT_TRUE(results[2]->ok());
  // Without readJsonReply there is no inner result at all, even though this reply is valid JSON.
  EXPECT_FALSE(results[2]->value().json);
}

TEST_F(HttpTransportTest, RefusedConnectionFailsOnce) {
  RefusingPort refusing;
  OperationRecord record;
  recordedOperation(transport_, FormRequestBuilder::formRequest(refusing.url("/x"), {{"a", "1"}}), record)->start();
  ASSERT_TRUE(waitFor(record));
  settle();
  EXPECT_EQ(record.successes, 0);
  EXPECT_EQ(record.failures, 1);
  EXPECT_EQ(record.error.code, kTransferCannotConnect) << record.error.text;
}

TEST_F(HttpTransportTest, TimeOutIsTenSecondsOrSixtyWithAnUploadHandler) {
  // Scaled so that 10 s become 0.3 s and 60 s become 1.8 s.
  transport_ = HttpTransport::create({.timeoutScale = 0.03});
  server_.setReply("/silent", ScriptedReply::held());
  auto upload = [&](MultipartBody& body) { body.appendFilePart("img", "imgName0", "fileName0", "image/png"); };

  OperationRecord form, multipart, withProgress;
  auto formOperation = post("/silent", form, {{"a", "1"}});
  auto multipartOperation = recordedOperation(
      transport_, FormRequestBuilder::multipartRequest(server_.url("/silent"), {}, upload), multipart);
  // The request is built just as for the one above. Only the progress flag differs, and that alone
  // raises the limit from 10 to 60 seconds.
  auto progressOperation = recordedOperation(
      transport_, FormRequestBuilder::multipartRequest(server_.url("/silent"), {}, upload), withProgress, true);
  // The operations keep the unscaled seconds; the scale of 0.03 is a matter for the transport
  // alone.
  EXPECT_EQ(formOperation->request().timeoutSeconds, 10);
  EXPECT_EQ(multipartOperation->request().timeoutSeconds, 10);
  EXPECT_EQ(progressOperation->request().timeoutSeconds, 60);

  formOperation->start();
  multipartOperation->start();
  progressOperation->start();
  ASSERT_TRUE(waitForAll({&form, &multipart}));
  // When both short limits have run out, after about 0.3 s, the long one has more than a second
  // left and must still be pending.
  EXPECT_EQ(withProgress.completions(), 0);
  ASSERT_TRUE(waitFor(withProgress));
  settle();

  for (auto* record : {&form, &multipart, &withProgress}) {
    EXPECT_EQ(record->failures, 1);
    EXPECT_EQ(record->successes, 0);
    EXPECT_EQ(record->error.code, kTransferTimedOut) << record->error.text;
  }
}

TEST_F(HttpTransportTest, FiftyConcurrentRequestsEachCompleteOnceOnMain) {
  constexpr int kCount = 50;
  std::vector<OperationRecord> records(kCount);
  for (int i = 0; i < kCount; ++i) {
    auto path = fmt::format("/n/{}", i);
    // Every path answers with its own number, so a reply handed to the wrong operation shows up as
    // a wrong n.
    server_.setReply(path, ScriptedReply::json(base::Value::dictionary({{"n", i}})));
    post(path, records[i], {{"i", std::to_string(i)}})->start();
  }
  std::vector<OperationRecord*> all;
  for (auto& r : records) { all.push_back(&r); }
  ASSERT_TRUE(waitForAll(all, 30));
  settle();

  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].successes, 1) << records[i].error.text;
    EXPECT_EQ(records[i].failures, 0);
    EXPECT_EQ(records[i].reply["n"].intValue(), i);
    // Compared with the thread that built the fixture, which is also the one that runs the loop.
    EXPECT_EQ(records[i].thread, mainThread_);
  }
  EXPECT_EQ(server_.requestCount(), static_cast<size_t>(kCount));
}

TEST_F(HttpTransportTest, ServerAnswersOneShotRepliesFirstAndRoutesByQueryThenPath) {
  auto n = [](int i) { return ScriptedReply::json(base::Value::dictionary({{"n", i}})); };
  server_.queueReply("/p?behavior=a", n(1));
  server_.setReply("/p", n(2));
  std::vector<int> seen;
  // Requests go one at a time, so it is certain which of them takes the one-shot reply. The first
  // gets 1 and uses it up, the second and the one with behavior=b fall back to the path's reply 2,
  // and /other has no script and reads as 0.
  for (const char* path : {"/p?behavior=a", "/p?behavior=a", "/p?behavior=b", "/other"}) {
    OperationRecord record;
    post(path, record)->start();
    ASSERT_TRUE(waitFor(record));
    seen.push_back(record.reply["n"].intValue());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 2, 0}));  // the default reply has no "n"
}

TEST_F(HttpTransportTest, HeldRepliesReleasedInAnyOrderCompleteInThatOrder) {
  server_.setReply("/held", ScriptedReply::held());
  std::vector<OperationRecord> records(3);
  for (int i = 0; i < 3; ++i) { post(fmt::format("/held?i={}", i), records[i])->start(); }
  // All three must have reached the server before one is released, or a missing completion could
  // just mean that the request was still on its way.
  ASSERT_TRUE(env_.runUntil([&] { return server_.heldRequests().size() == 3; }, 20));

  std::vector<int> released;
  for (int i : {2, 0, 1}) {
    // One copy of the list is kept for the whole lookup, so that begin, end and the iterator found
    // belong to the same vector.
    auto requests = server_.requests();
    // Concurrent requests can arrive in any order, so each is found by its query, and the index
    // the server gave it is what release needs.
    auto it = std::find_if(requests.begin(), requests.end(),
                           [&](const RecordedRequest& r) { return r.query == fmt::format("i={}", i); });
    ASSERT_NE(it, requests.end());
    server_.release(it->index, ScriptedReply::json(base::Value::dictionary({{"i", i}})));
    ASSERT_TRUE(waitFor(records[i]));
    released.push_back(i);
    // All records are checked after each release: once 2 is released, records 0 and 1 must still
    // show no completion.
    for (int j = 0; j < 3; ++j) {
      bool wasReleased = std::find(released.begin(), released.end(), j) != released.end();
      EXPECT_EQ(records[j].completions(), wasReleased ? 1 : 0) << "after releasing " << i << ", request " << j;
    }
  }
  for (int i = 0; i < 3; ++i) { EXPECT_EQ(records[i].reply["i"].intValue(), i); }
}

TEST_F(HttpTransportTest, CancelCompletesOnceAsCancelled) {
  server_.setReply("/held", ScriptedReply::held());
  OperationRecord running, notStarted;
  auto operation = post("/held", running);
  operation->start();
  // Waits until the server holds the request, so that cancel meets a transfer in progress and not
  // one still waiting to be sent.
  ASSERT_TRUE(env_.runUntil([&] { return server_.heldRequests().size() == 1; }, 20));
  operation->cancel();
  EXPECT_EQ(running.completions(), 0);  // never inside cancel()
  ASSERT_TRUE(waitFor(running));

  auto early = post("/never-sent", notStarted);
  early->cancel();
  // An operation cancelled before its start must still report when started, as cancelled and
  // without sending anything. That is why the server counts only one request at the end.
  early->start();
  EXPECT_EQ(notStarted.completions(), 0);  // never inside start()
  ASSERT_TRUE(waitFor(notStarted));

  // The held reply is let go after the cancellation to show that a late answer does not add a
  // second completion.
  server_.releaseAll();
  settle();
  for (auto* record : {&running, &notStarted}) {
    EXPECT_EQ(record->failures, 1);
    EXPECT_EQ(record->successes, 0);
    EXPECT_EQ(record->error.code, kTransferCancelled);
  }
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(HttpTransportTest, FailuresFoundAtStartStillArriveLater) {
  UrlRequest injected = FormRequestBuilder::formRequest(server_.url("/x"), {});
  // The line break inside the value would begin a header line of its own on the wire. The
  // operation must fail and the server must see no request.
  injected.setHeader("X-Note", "a\r\nX-Injected: 1");
  UrlRequest notHttp = FormRequestBuilder::formRequest("file:///etc/passwd", {});
  OperationRecord badHeader, badScheme;
  recordedOperation(transport_, injected, badHeader)->start();
  recordedOperation(transport_, notHttp, badScheme)->start();
  // Both failures can be known at once, yet they have to come through the loop, so callers need
  // not expect their handler to run inside start.
  EXPECT_EQ(badHeader.completions() + badScheme.completions(), 0);
  ASSERT_TRUE(waitForAll({&badHeader, &badScheme}));
  settle();
  EXPECT_EQ(badHeader.failures, 1);
  EXPECT_EQ(badScheme.failures, 1);
  EXPECT_EQ(badScheme.error.code, kTransferFailed) << badScheme.error.text;
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(HttpTransportTest, DestroyingTheTransportFailsWhatIsPending) {
  server_.setReply("/held", ScriptedReply::held());
  std::vector<OperationRecord> records(3);
  for (auto& record : records) { post("/held", record)->start(); }
  ASSERT_TRUE(env_.runUntil([&] { return server_.heldRequests().size() == 3; }, 20));

  // Taken while the transport is alive, so that after the reset it is an expired pointer, as held
  // by a caller that outlives the transport.
  std::weak_ptr<Transport> weak = transport_;
  transport_.reset();
  // Destruction only posts the failures; the handlers run in the loop below.
  EXPECT_EQ(records[0].completions(), 0);
  env_.runUntilIdle();
  for (auto& record : records) {
    EXPECT_EQ(record.failures, 1);
    EXPECT_EQ(record.error.code, kTransferTransportGone);
  }

  OperationRecord late;
  // Starting on an expired transport reports the same error as a transfer that was pending when it
  // went away.
  recordedOperation(weak, FormRequestBuilder::formRequest(server_.url("/x"), {}), late)->start();
  env_.runUntilIdle();
  EXPECT_EQ(late.failures, 1);
  EXPECT_EQ(late.error.code, kTransferTransportGone);
}

// A program stops the worker when its main loop ends: a reply that comes after is never
// read (the worker would parse it while the program's statics are destroyed), and a
// transfer started after fails at once.
TEST_F(HttpTransportTest, StoppedBeforeExitTheTransportReadsAndSendsNothingMore) {
  server_.setReply("/held", ScriptedReply::held());
  OperationRecord held, late;
  post("/held", held)->start();
  ASSERT_TRUE(env_.runUntil([&] { return server_.heldRequests().size() == 1; }, 20));
  EXPECT_TRUE(base::stopWorkersBeforeExit());
  // The reply is released only after the worker has stopped. It must not turn into a success, and
  // the held operation ends as transportGone once settle destroys the transport.
  server_.releaseAll();
  // The transport object still exists here, but with its worker stopped it refuses the transfer,
  // so /x never reaches the server and the count stays at 1.
  post("/x", late)->start();
  env_.runUntilIdle();
  EXPECT_EQ(late.failures, 1);
  EXPECT_EQ(late.error.code, kTransferTransportGone);
  settle();
  EXPECT_EQ(held.successes, 0);
  EXPECT_EQ(held.error.code, kTransferTransportGone);
  EXPECT_EQ(server_.requestCount(), 1u);
}

}  // namespace
}  // namespace net::test
