/*
 * Checks the scripted transport that stands in for a network in tests. A request started through
 * it is held until the test answers or fails it by id, and the outcome reaches the operation's
 * handlers on a later run-loop turn. Tests therefore start an operation, look up its pending id,
 * answer, run the loop and read the OperationRecord. The remaining tests cover decoding of request
 * bodies and the lifetimes of the transport, the operation and its handlers.
 */
#include "tests/support/ScriptedTransport.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/net/FormRequestBuilder.hpp"
#include "tests/Platform/net/OperationRecorder.hpp"

#include <gtest/gtest.h>

namespace net::test {
namespace {

class ScriptedTransportTest : public testing::Test {
 protected:
  // Callers may drop the returned operation, since a running one keeps itself alive; the record is
  // held by reference and must stay until the operation is done.
  std::shared_ptr<RequestOperation> start(const std::string& url, OperationRecord& record) {
    auto operation = recordedOperation(transport_, FormRequestBuilder::formRequest(url, {{"k", "v"}}), record);
    operation->start();
    return operation;
  }

  base::test::TaskEnvironment env_;
  // Declared after env_ and so destroyed before it, while the task environment still exists.
  std::shared_ptr<ScriptedTransport> transport_ = ScriptedTransport::create();
};

TEST_F(ScriptedTransportTest, HoldsRequestsUntilAnsweredInAnyOrderOnALaterTurn) {
  OperationRecord first, second;
  start("http://h/first", first);
  start("http://h/second", second);
  env_.runUntilIdle();
  EXPECT_EQ(first.completions() + second.completions(), 0);
  ASSERT_EQ(transport_->pendingIds().size(), 2u);

  // The later request is answered first, which shows that answers go by id and not by order of
  // arrival.
  auto secondId = *transport_->findPending("/second");
  ASSERT_NE(transport_->request(secondId), nullptr);
  EXPECT_EQ(ScriptedTransport::formFields(*transport_->request(secondId)), (FormFields{{"k", "v"}}));
  EXPECT_TRUE(transport_->replyJson(secondId, base::Value::dictionary({{"status", 1}})));
  EXPECT_FALSE(transport_->replyJson(secondId, base::Value::dictionary({{"status", 2}})));  // once only
  EXPECT_EQ(second.completions(), 0);                                                       // not inside reply()
  env_.runUntilIdle();
  EXPECT_EQ(second.successes, 1);
  // Status 1 shows that the refused second answer, with status 2, did not overwrite the first.
  EXPECT_EQ(second.reply["status"].intValue(), 1);
  EXPECT_EQ(first.completions(), 0);

  EXPECT_TRUE(transport_->fail(*transport_->findPending("/first"), {kTransferTimedOut, "timed out"}));
  env_.runUntilIdle();
  EXPECT_EQ(first.failures, 1);
  EXPECT_EQ(first.error.code, kTransferTimedOut);
  EXPECT_TRUE(transport_->pendingIds().empty());
  // started() still lists both requests after pendingIds() has emptied.
  EXPECT_EQ(transport_->started().size(), 2u);
}

TEST_F(ScriptedTransportTest, CancelWinsOverAnAnswerAlreadyOnItsWay) {
  OperationRecord record;
  auto operation = start("http://h/x", record);
  transport_->replyJson(transport_->pendingIds().at(0), base::Value::dictionary({{"status", 1}}));
  // The reply is queued but its turn has not run, so the cancel decides the outcome: one failure
  // and no success.
  operation->cancel();
  env_.runUntilIdle();
  EXPECT_EQ(record.successes, 0);
  EXPECT_EQ(record.failures, 1);
  EXPECT_EQ(record.error.code, kTransferCancelled);
}

TEST_F(ScriptedTransportTest, ProgressReachesTheOperationUntilItCompletes) {
  OperationRecord record;
  auto operation = recordedOperation(transport_, FormRequestBuilder::formRequest("http://h/up", {}), record, true);
  operation->start();
  auto id = transport_->pendingIds().at(0);
  transport_->reportUploadProgress(id, 10, 4);
  // Reaching 10 of 10 does not complete the operation; the reply below does.
  transport_->reportUploadProgress(id, 10, 10);
  transport_->replyJson(id, base::Value::dictionary());
  env_.runUntilIdle();
  EXPECT_EQ(record.progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{10, 4}, {10, 10}}));
  // The id was answered and is no longer pending, so the report is refused.
  EXPECT_FALSE(transport_->reportUploadProgress(id, 10, 10));
  EXPECT_EQ(record.successes, 1);
}

TEST_F(ScriptedTransportTest, AutoReplyAnswersMatchingRequestsAsTheyStart) {
  // The pattern is matched against part of the URL: the two requests below share a path and differ
  // only in their behavior value.
  transport_->setAutoReply("behavior=getCityList", {200, "application/json", R"({"status":1,"data":[]})"});
  OperationRecord matching, other;
  start("http://h/commons/home/Home.quenx?behavior=getCityList", matching);
  start("http://h/commons/home/Home.quenx?behavior=getAds", other);
  // Even an automatic reply does not run the handlers inside start().
  EXPECT_EQ(matching.completions(), 0);
  env_.runUntilIdle();
  EXPECT_EQ(matching.successes, 1);
  EXPECT_EQ(other.completions(), 0);
}

TEST_F(ScriptedTransportTest, DecodesTheFieldsOfFormAndMultipartRequests) {
  // Each of &, =, the space and the line break would split or change a field if it went out
  // unescaped.
  FormFields fields = {{"a&b", "c=d 中"}, {"n", "\r\n"}};
  EXPECT_EQ(ScriptedTransport::formFields(FormRequestBuilder::formRequest("http://h", fields)), fields);
  // The file's bytes start with a line break and two dashes, as a boundary line does, so the
  // decoder has to match the whole boundary to keep them as data.
  auto multipart = FormRequestBuilder::multipartRequest(
      "http://h", fields, [](MultipartBody& body) { body.appendFilePart("\r\n--x", "img\"0", "f.png", "image/png"); });
  EXPECT_EQ(ScriptedTransport::formFields(multipart), fields);
  auto parts = ScriptedTransport::multipartParts(multipart);
  ASSERT_EQ(parts.size(), 3u);
  // The two fields come first, which puts the file at index 2. Its name comes back with the quote
  // restored from its escaped form.
  EXPECT_EQ(parts[2], (MultipartBody::Part{"img\"0", "f.png", "image/png", "\r\n--x"}));
}

TEST_F(ScriptedTransportTest, DestroyingItFailsWhatIsPending) {
  OperationRecord record;
  start("http://h/x", record);
  // Operations are given the transport as a weak_ptr, so a pending one does not keep it alive and
  // this reset destroys it.
  transport_.reset();
  EXPECT_EQ(record.completions(), 0);
  env_.runUntilIdle();
  EXPECT_EQ(record.failures, 1);
  EXPECT_EQ(record.error.code, kTransferTransportGone);
}

TEST_F(ScriptedTransportTest, RunningOperationKeepsItselfAliveAndLetsHandlersGoAfter) {
  // Each handler captures a copy of the token, so its use count reveals whether the handlers have
  // been released.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<RequestOperation> weak;
  {
    auto operation = RequestOperation::create(transport_, FormRequestBuilder::formRequest("http://h/x", {}));
    operation->setCompletionHandlers([token](const base::Value&) { ++*token; }, [token](const base::Error&) {});
    operation->start();
    // Only this weak pointer outlives the block, so whatever keeps the operation alive afterwards
    // is not the test.
    weak = operation;
  }
  ASSERT_FALSE(weak.expired());  // nobody else holds it while it runs
  transport_->replyJson(transport_->pendingIds().at(0), base::Value::dictionary());
  env_.runUntilIdle();
  EXPECT_EQ(*token, 1);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(token.use_count(), 1);  // handlers released: no cycle through them
}

}  // namespace
}  // namespace net::test
