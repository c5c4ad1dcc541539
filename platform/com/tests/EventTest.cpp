// Events from the tally to a client's sink through its connection point.

#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "platform/com/tests/TallySink.h"

namespace com {
namespace {

using tally::Connect;
using tally::Disconnect;
using tally::TallySink;

TEST(Events, ReachTheConnectedSinkByReferenceAndStopAfterUnadvise) {
  Ptr<tally::ITally> tally = tally::MakeTally();
  auto sink = TallySink::Create();
  HRESULT hr = E_FAIL;
  // Connect gives back a nonzero cookie and reports S_OK through hr.
  const DWORD cookie = Connect(tally.Get(), static_cast<IDispatch*>(sink.Get()), &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(cookie, 0u);

  SHORT after = 0;
  ASSERT_EQ(tally->Raise(117, &after), S_OK);
  EXPECT_EQ(sink->Keys(), std::vector<SHORT>{117});
  // The sink records key 117 and leaves the by-reference value untouched.
  EXPECT_EQ(after, 117);
  // From here on the sink writes 0 into the by-reference argument, which the raising side then
  // sees.
  sink->ReplaceWith(0);
  ASSERT_EQ(tally->Raise(5, &after), S_OK);
  EXPECT_EQ(after, 0) << "the sink's write reaches the raising side";

  // An event the sink does not handle is dropped without failing the call.
  EXPECT_EQ(tally->put_Total(0), S_OK);

  ASSERT_EQ(Disconnect(tally.Get(), cookie), S_OK);
  // With no sink connected, Raise still succeeds and the by-reference value keeps what the caller
  // passed.
  ASSERT_EQ(tally->Raise(9, &after), S_OK);
  EXPECT_EQ(after, 9);
  // Keys holds only 117 and 5, from the two raises made while connected.
  EXPECT_EQ(sink->Keys().size(), 2u) << "no sink connected: the event is dropped";
}

TEST(Events, ConnectionErrorsGiveTheirCodes) {
  Ptr<tally::ITally> tally = tally::MakeTally();
  auto sink = TallySink::Create();
  auto second = TallySink::Create();
  IUnknown* sinkUnknown = static_cast<IDispatch*>(sink.Get());
  const DWORD cookie = Connect(tally.Get(), sinkUnknown);
  ASSERT_NE(cookie, 0u);

  HRESULT hr = S_OK;
  // A second client gets cookie 0, with the reason in hr.
  EXPECT_EQ(Connect(tally.Get(), static_cast<IDispatch*>(second.Get()), &hr), 0u);
  EXPECT_EQ(hr, CONNECT_E_ADVISELIMIT) << "the tally takes one client at a time";

  Ptr<tally::ITally> notASink = tally::MakeTally();
  Ptr<tally::ITally> other = tally::MakeTally();
  // An object that is not an events sink is refused with CONNECT_E_CANNOTCONNECT.
  Connect(other.Get(), notASink.Get(), &hr);
  EXPECT_EQ(hr, CONNECT_E_CANNOTCONNECT);

  // A cookie that was never handed out gives CONNECT_E_NOCONNECTION.
  EXPECT_EQ(Disconnect(tally.Get(), cookie + 1), CONNECT_E_NOCONNECTION);

  auto container = tally.As<IConnectionPointContainer>();
  Ptr<IConnectionPoint> point;
  // Asking for an interface that is not an events interface fails and leaves point null.
  EXPECT_EQ(container->FindConnectionPoint(tally::kIidTally, point.Put()), CONNECT_E_NOCONNECTION);
  EXPECT_FALSE(point);
  ASSERT_EQ(container->FindConnectionPoint(tally::kIidTallyEvents, point.Put()), S_OK);
  IID iid{};
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, tally::kIidTallyEvents);
}

TEST(Events, AControlReleasedWhileConnectedLetsItsSinkGo) {
  auto sink = TallySink::Create();
  {
    Ptr<tally::ITally> tally = tally::MakeTally();
    // The tally goes out of scope while still connected. The test then expects it to have released
    // its reference to the sink.
    ASSERT_NE(Connect(tally.Get(), static_cast<IDispatch*>(sink.Get())), 0u);
  }
  // Only our reference is left: releasing it returns 0.
  EXPECT_EQ(sink.Detach()->Release(), 0u);
}

}  // namespace
}  // namespace com
