// What a page of a long list costs as the list grows: a further page of car-mate talks, a
// pull for chat history, a screen of the conversation list scrolled; each at a small and a
// large list, and one window frame of each screen, on the screen fixtures (mock time, scripted transports answering
// pictures with a 130 × 130 PNG, the in-process chat hub). Memory: the process's resident size after scrolling a whole
// list (run one size per process: --benchmark_filter=.../200$). And the main thread's time (the CPU column: the
// benchmark thread's) for a long text a peer sends, into the open chat and into the conversation list, each drawn, and
// for reading it whole.
//
// Instruction counts, repeatable on a loaded machine: each measured step is a function of its own that callgrind
// counts alone, e.g. for one pull at 9,000 messages shown:
//   valgrind --tool=callgrind --toggle-collect='*measuredPull*' bench_ListPagesBench
//     --benchmark_filter='BM_ChatHistoryPull/9000$'
// then the total divided by the calls (callgrind_annotate --inclusive=yes shows both); measuredListOpen likewise.
#include "AppCore/AppDelegate.hpp"
#include "AppCore/DataUtils.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/SessionStore.hpp"
#include "Chat/ChatFullTextViewController.hpp"
#include "Chat/ChatViewController.hpp"
#include "Chat/RVTalkListCtr.hpp"
#include "Community/RVCarmateTalkCtr.hpp"
#include "Platform/base/Environment.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/sdk/ChatBackend.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

using base::Value;

double residentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) { resident = 0; }
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The screen fixture's set-up (see tests/support/ScreenFixture) outside a test.
class Screen {
 public:
  Screen() {
    base::Environment::setLocale("zh_CN");
    base::Environment::setTimeZone("Asia/Shanghai");
    HttpManager::shareManager()->setTransport(transport_);
    ui::kit::setDefaultTransportForTesting(images_);
    net::UrlResponse picture;
    picture.status = 200;
    picture.contentType = "image/png";
    picture.body = ui::Image::withColor(ui::Color::fromRGB(90, 140, 200), {130, 130})->pngData();
    images_->setAutoReply("http", picture);
    DataUtils::setNetworkStatus(true);
    window_ = ui::Window::create();
    nav_ = ui::NavigationController::create(ui::ViewController::create());
    window_->setRootViewController(nav_);
    appDelegate_ = AppDelegate::create();
    appDelegate_->setWindow(window_);
    ui::Application::sharedApplication()->setDelegate(appDelegate_);
    window_->makeKeyAndVisible();
    env_.runUntilIdle();
  }
  ~Screen() {
    for (auto id : transport_->pendingIds()) { transport_->cancel(id); }
    env_.runUntilIdle();
    ui::kit::setDefaultTransportForTesting(nullptr);
  }

  void push(std::shared_ptr<ui::ViewController> screen) {
    nav_->pushViewController(std::move(screen), /*animated=*/false);
    env_.runUntilIdle();
  }
  bool replyOk(const char* behavior, Value data) {
    auto id = transport_->findPending(std::string("behavior=") + behavior);
    if (!id) { return false; }
    transport_->replyJson(*id, Value::dictionary({{"status", 1}, {"msg", "成功"}, {"data", std::move(data)}}));
    env_.runUntilIdle();
    return true;
  }
  void scrollTo(ui::TableView& table, double y) {
    table.setContentOffset({0, std::min(y, table.maximumContentOffset().y)});
    env_.runUntilIdle();
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  std::shared_ptr<net::test::ScriptedTransport> transport_ = net::test::ScriptedTransport::create();
  std::shared_ptr<net::test::ScriptedTransport> images_ = net::test::ScriptedTransport::create();
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<AppDelegate> appDelegate_;
};

// One window frame of the screen (drawn into the bitmap the window keeps), after the
// table moved on by a few points; glibc's default allocator (no mallopt). The scroll and
// what it starts (cells, pictures) are outside the timing: a frame is the drawing.
void measureFrames(benchmark::State& state, Screen& screen, ui::TableView& table) {
  ui::WindowRenderer renderer;
  const double most = table.maximumContentOffset().y;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    table.setContentOffset({0, std::fmod(static_cast<double>(++frame) * 7, std::max(1.0, most))});
    screen.env_.runUntilIdle();
    state.ResumeTiming();
    benchmark::DoNotOptimize(renderer.drawFrame(*screen.window_));
  }
}

// ---- car-mate talks

Value talks(int from, int count) {
  Value list = Value::array();
  for (int i = from; i < from + count; ++i) {
    const std::string id = std::to_string(i);
    Value photos = Value::array();
    for (int p = 0; p < i % 4; ++p) { photos.append("http://img.test/t" + id + "-" + std::to_string(p) + ".jpg"); }
    list.append(
        Value::dictionary({{"carmatetopicid", id},
                           {"userid", "5001"},
                           {"avator", "http://img.test/a" + std::to_string(i % 50) + ".png"},
                           {"nickname", "追风少年" + id},
                           {"topicisgood", i % 7 == 0 ? "1" : "0"},
                           {"topiccontent", "第" + id + "条：周末去哪里自驾？北京到张家口草原天路，一路风景太美了。"},
                           {"probrandimg", "http://img.test/brand.png"},
                           {"topicimgarr", photos},
                           {"topiccomnum", "2"},
                           {"topiczan", "3"},
                           {"createtime", "2026-12-01 10:00:00"}}));
  }
  return list;
}

struct TalkList {
  Screen screen;
  std::shared_ptr<RVCarmateTalkCtr> page = RVCarmateTalkCtr::initWithReqType(3, "0");

  TalkList() {
    screen.push(page);
    page->UIInitWithFrame(ui::Rect(0, 0, 320, 406));
    page->view()->setFrame(ui::Rect(0, 94, 320, 406));
    page->subReloadData();
    screen.replyOk("getInfoList", talks(1, 10));
  }
  int rows() const { return static_cast<int>(page->dataArr().size()); }
  // Scrolled to the end, the next page pulled, answered and shown.
  void nextPage() {
    auto& table = *page->tableView();
    screen.scrollTo(table, table.maximumContentOffset().y);
    page->PullToLoadMoreViewShouldRefresh(*page->pullToLoadMore());
    screen.replyOk("getInfoList", talks(rows() + 1, 10));
    screen.scrollTo(table, table.maximumContentOffset().y);
  }
};

// One further page when the list holds range(0) rows.
void BM_TalkPage(benchmark::State& state) {
  TalkList list;
  while (list.rows() < state.range(0)) { list.nextPage(); }
  const auto measured = list.page->rowsMeasured();
  const auto filled = list.page->cellsFilled();
  int pages = 0;
  for (auto _ : state) {
    list.nextPage();
    ++pages;
  }
  state.counters["rows_measured_per_page"] = double(list.page->rowsMeasured() - measured) / pages;
  state.counters["cells_filled_per_page"] = double(list.page->cellsFilled() - filled) / pages;
  state.counters["pictures_asked"] = double(list.screen.images_->started().size());
}
BENCHMARK(BM_TalkPage)
    ->Arg(20)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The memory after paging to range(0) rows and scrolling the list from end to start.
void BM_TalkScrollMemory(benchmark::State& state) {
  for (auto _ : state) {
    TalkList list;
    while (list.rows() < state.range(0)) { list.nextPage(); }
    auto& table = *list.page->tableView();
    for (double y = table.maximumContentOffset().y; y > 0; y -= 400) { list.screen.scrollTo(table, y); }
    state.counters["rss_mb"] = residentMegabytes();
  }
}
BENCHMARK(BM_TalkScrollMemory)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TalkFrame(benchmark::State& state) {
  TalkList list;
  while (list.rows() < 200) { list.nextPage(); }
  measureFrames(state, list.screen, *list.page->tableView());
}
BENCHMARK(BM_TalkFrame)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// ---- chat history

struct Conversation {
  Screen screen;
  std::shared_ptr<sdk::ChatHub> hub = sdk::ChatHub::create();
  std::shared_ptr<sdk::ChatService> me;
  std::shared_ptr<sdk::ChatClient> peer;
  std::shared_ptr<ChatViewController> chat;

  // The chat with `with` opened after `messages` from the peer.
  explicit Conversation(int messages, const std::string& with = "peer") {
    for (const char* user : {"me", "peer"}) { hub->addAccount(user, "pw"); }
    me = sdk::ChatService::create(hub->connect(), screen.home_.dir() / "chat");
    screen.appDelegate_->setChatService(me);
    me->client()->signIn("me", "pw", [](const auto&) {});
    peer = sdk::ChatClient::create(hub->connect(), screen.home_.dir() / "peer");
    peer->signIn("peer", "pw", [](const auto&) {});
    screen.env_.runUntilIdle();
    SessionStore::current().setRecord("9001", "", "tk", "1", "13800000001", "测试车主");
    for (int i = 0; i < messages; ++i) {
      peer->postMessage(
          sdk::ChatMessage::create("me", sdk::ChatKind::Single,
                                   {sdk::ChatBody::textBody("第" + std::to_string(i) + "条消息，周末一起去自驾吧？")},
                                   Value::dictionary({{"nickname", "老王"}, {"username", "13800000002"}})));
      if (i % 100 == 99) {
        screen.env_.fastForwardBy(45);
        screen.env_.runUntilIdle();
      }
    }
    screen.env_.runUntilIdle();
    chat = ChatViewController::create(with, sdk::ChatKind::Single);
    screen.push(chat);
    screen.replyOk("getPersionInfo", Value::dictionary({{"usernamehx", with}, {"nickname", "老王"}}));
  }
  void pull() {
    chat->slimeRefreshStartRefresh(*chat->slimeView());
    screen.env_.runUntilIdle();
  }
};

constexpr int kPullsMeasured = 10 * 5;

// Out of line, so that callgrind can count the pulls measured alone (--toggle-collect).
[[gnu::noinline]] void measuredPull(Conversation& conversation) {
  conversation.pull();
}

// One pull when range(0) messages are shown (the conversation holds enough for the pulls
// measured after them).
void BM_ChatHistoryPull(benchmark::State& state) {
  const auto shown = static_cast<size_t>(state.range(0));
  Conversation conversation(static_cast<int>(shown) + 20 * kPullsMeasured + 20);
  while (conversation.chat->rows()->messages().size() < shown) { conversation.pull(); }
  for (auto _ : state) { measuredPull(conversation); }
  state.counters["shown"] = double(conversation.chat->rows()->messages().size());
}
BENCHMARK(BM_ChatHistoryPull)
    ->Arg(20)
    ->Arg(1000)
    ->Arg(9000)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// ---- a long text from a peer

// About `bytes` of chat text: Chinese with some Latin, a link and an emoticon code, a line
// break every few sentences.
std::string longText(size_t bytes) {
  const std::string sentence = "周末一起去自驾吧？We could leave at 8 [:D] 看看 http://127.0.0.1/car/42 的路线。";
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) { text += i % 4 == 3 ? sentence + "\n" : sentence; }
  return text;
}

/// A peer on a standard client: it sends what the chat server takes, past the length our
/// own client refuses to send.
struct StandardClient {
  std::shared_ptr<sdk::ChatBackend> wire;

  StandardClient(sdk::ChatHub& hub, Screen& screen) : wire(hub.connect()) {
    hub.addAccount("far", "pw");
    wire->signIn("far", "pw", [](const auto&) {});
    screen.env_.runUntilIdle();
  }
  void send(const std::string& text) {
    auto message = sdk::ChatMessage::create("me", sdk::ChatKind::Single, {sdk::ChatBody::textBody(text)},
                                            Value::dictionary({{"nickname", "老王"}}));
    wire->sendMessage(*message, [](const auto&) {});
  }
};

// What is measured is our side: the chat client and its store, the screen's rows and the
// window drawn.
void receiveAndDraw(Screen& screen, StandardClient& peer, const std::string& text) {
  peer.send(text);
  screen.env_.runUntilIdle();
  benchmark::DoNotOptimize(ui::Renderer::render(*screen.window_));
}

// A text of range(0) KB into the open chat.
void BM_LongTextIntoTheOpenChat(benchmark::State& state) {
  Conversation conversation(0, "far");
  StandardClient peer(*conversation.hub, conversation.screen);
  const std::string text = longText(static_cast<size_t>(state.range(0)) * 1024);
  for (auto _ : state) { receiveAndDraw(conversation.screen, peer, text); }
  state.counters["rows"] = double(conversation.chat->rows()->rows().size());
}
BENCHMARK(BM_LongTextIntoTheOpenChat)
    ->Arg(1)
    ->Arg(210)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The whole of a range(0) KB text, as its bubble opens it: the screen pushed and drawn,
// then scrolled to the end of what it shows (more joins) and drawn again.
void BM_LongTextReadWhole(benchmark::State& state) {
  Screen screen;
  const std::string text = longText(static_cast<size_t>(state.range(0)) * 1024);
  for (auto _ : state) {
    auto whole = ChatFullTextViewController::create(text);
    screen.push(whole);
    benchmark::DoNotOptimize(ui::Renderer::render(*screen.window_));
    auto& table = *whole->tableView();
    screen.scrollTo(table, table.maximumContentOffset().y);
    benchmark::DoNotOptimize(ui::Renderer::render(*screen.window_));
    state.PauseTiming();
    screen.nav_->popViewControllerAnimated(false);
    screen.env_.runUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LongTextReadWhole)
    ->Arg(210)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_ChatFrame(benchmark::State& state) {
  Conversation conversation(1000);
  while (conversation.chat->rows()->messages().size() < 200) { conversation.pull(); }
  measureFrames(state, conversation.screen, *conversation.chat->tableView());
}
BENCHMARK(BM_ChatFrame)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// ---- conversation list

struct Conversations {
  Screen screen;
  std::shared_ptr<sdk::ChatHub> hub = sdk::ChatHub::create();
  std::shared_ptr<sdk::ChatService> me;
  std::shared_ptr<RVTalkListCtr> list = RVTalkListCtr::create();

  // The list of `count` conversations opened, unless `open` is false.
  explicit Conversations(int count, bool open = true) {
    hub->addAccount("me", "pw");
    me = sdk::ChatService::create(hub->connect(), screen.home_.dir() / "chat");
    screen.appDelegate_->setChatService(me);
    me->client()->signIn("me", "pw", [](const auto&) {});
    screen.env_.runUntilIdle();
    SessionStore::current().setRecord("9001", "", "tk", "1", "13800000001", "测试车主");
    for (int i = 0; i < count; ++i) {
      const std::string peer = "u" + std::to_string(i);
      me->client()->postMessage(sdk::ChatMessage::create(
          peer, sdk::ChatKind::Single, {sdk::ChatBody::textBody("你好，车还在吗？")},
          Value::dictionary({{"username", "13800000001"},
                             {"nickname", "测试车主"},
                             {"toperson_nickname", "车友" + std::to_string(i)},
                             {"toperson_avator", "http://img.test/u" + std::to_string(i) + ".png"}})));
    }
    screen.env_.runUntilIdle();
    if (open) { this->open(); }
  }
  // What the message tab does for its first page: the page pushed and asked to load.
  void open() {
    screen.push(list);
    list->subReloadData();
    screen.env_.runUntilIdle();
  }
};

[[gnu::noinline]] void measuredListOpen(Conversations& conversations) {
  conversations.open();
}

// The conversation list of range(0) conversations opened: loaded, laid out and its first
// screen of rows filled (one chat store; a new page each time, closed after).
void BM_ConversationListOpen(benchmark::State& state) {
  Conversations conversations(static_cast<int>(state.range(0)), /*open=*/false);
  size_t rows = 0;
  for (auto _ : state) {
    measuredListOpen(conversations);
    state.PauseTiming();
    rows = conversations.list->dataSource().size();
    conversations.screen.nav_->popViewControllerAnimated(false);
    conversations.list = RVTalkListCtr::create();
    conversations.screen.env_.runUntilIdle();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ConversationListOpen)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// One screen further down a list of range(0) conversations (from the top again at the end).
void BM_ConversationListPage(benchmark::State& state) {
  Conversations conversations(static_cast<int>(state.range(0)));
  auto& table = *conversations.list->tableView();
  const double page = table.bounds().height();
  double y = 0;
  for (auto _ : state) {
    y = y + page > table.maximumContentOffset().y ? 0 : y + page;
    conversations.screen.scrollTo(table, y);
  }
}
BENCHMARK(BM_ConversationListPage)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A text of range(0) KB shown as the last message of a conversation in the list.
void BM_LongTextIntoTheConversationList(benchmark::State& state) {
  Conversations conversations(1);
  StandardClient peer(*conversations.hub, conversations.screen);
  const std::string text = longText(static_cast<size_t>(state.range(0)) * 1024);
  for (auto _ : state) { receiveAndDraw(conversations.screen, peer, text); }
  state.counters["rows"] = double(conversations.list->tableView()->numberOfRowsInSection(0));
}
BENCHMARK(BM_LongTextIntoTheConversationList)
    ->Arg(1)
    ->Arg(210)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_ConversationListFrame(benchmark::State& state) {
  Conversations conversations(200);
  measureFrames(state, conversations.screen, *conversations.list->tableView());
}
BENCHMARK(BM_ConversationListFrame)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_ConversationListScrollMemory(benchmark::State& state) {
  for (auto _ : state) {
    Conversations conversations(static_cast<int>(state.range(0)));
    auto& table = *conversations.list->tableView();
    for (double y = 0; y < table.maximumContentOffset().y; y += table.bounds().height()) {
      conversations.screen.scrollTo(table, y);
    }
    state.counters["rss_mb"] = residentMegabytes();
  }
}
BENCHMARK(BM_ConversationListScrollMemory)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
