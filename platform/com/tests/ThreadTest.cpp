// Reference counting and event raising from two threads at once, as when
// the display server raises keys on its reading thread while the client's
// own thread calls it, connects and disconnects. Meant for the thread
// sanitizer as much as for its own checks.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/com/Com.h"
#include "platform/com/tests/TallySink.h"

namespace com {
namespace {

constexpr int kRounds = 2000;

TEST(Threads, CountsStayExactWhenTwoThreadsShareAnObject) {
  Ptr<tally::ITally> tally = tally::MakeTally();
  auto worker = [&] {
    for (int i = 0; i < kRounds; ++i) {
      Ptr<tally::ITally> copy(tally.Get());  // AddRef and Release
      Ptr<IDispatch> asDispatch = copy.As<IDispatch>();
      Variant result;
      InvokeById(asDispatch.Get(), tally::kAdd, DISPATCH_METHOD, {Variant(LONG{1})}, result.Put());
    }
  };
  std::thread other(worker);
  worker();
  other.join();
  LONG total = 0;
  ASSERT_EQ(tally->get_Total(&total), S_OK);
  EXPECT_EQ(total, 2 * kRounds);
  EXPECT_EQ(tally.Detach()->Release(), 0u) << "every reference the threads took went back";
}

TEST(Threads, EventsRaisedWhileTheClientConnectsAndDisconnects) {
  Ptr<tally::ITally> tally = tally::MakeTally();
  auto sink = tally::TallySink::Create();
  std::atomic<bool> done{false};
  std::atomic<int> raised{0};

  // The reading thread: raises a key whenever it can.
  std::thread reader([&] {
    SHORT after = 0;
    while (!done.load()) {
      tally->Raise(static_cast<SHORT>(raised.load() % 128), &after);
      raised.fetch_add(1);
    }
  });
  // The client's thread: connects and disconnects its sink.
  for (int i = 0; i < kRounds / 4; ++i) {
    const DWORD cookie = tally::Connect(tally.Get(), static_cast<IDispatch*>(sink.Get()));
    ASSERT_NE(cookie, 0u);
    std::this_thread::yield();
    ASSERT_EQ(tally::Disconnect(tally.Get(), cookie), S_OK);
  }
  // Let at least one event through a steady connection before stopping.
  const DWORD cookie = tally::Connect(tally.Get(), static_cast<IDispatch*>(sink.Get()));
  const int before = raised.load();
  while (raised.load() < before + 2) std::this_thread::yield();
  done = true;
  reader.join();
  ASSERT_EQ(tally::Disconnect(tally.Get(), cookie), S_OK);

  const auto keys = sink->Keys();
  EXPECT_GE(keys.size(), 1u);
  EXPECT_LE(keys.size(), static_cast<std::size_t>(raised.load()));
  for (SHORT key : keys) EXPECT_LT(key, 128);
  tally.Reset();
  EXPECT_EQ(sink.Detach()->Release(), 0u) << "the connection point gave back every sink reference";
}

}  // namespace
}  // namespace com
