/*
 * Checks the running-object table: an object registered under its class is found by that class
 * until its cookie is revoked, and a strong registration holds a reference of its own.
 */
#include <gtest/gtest.h>

#include "platform/com/RunningObjects.h"
#include "platform/com/tests/tally/Tally.h"

namespace com {
namespace {

TEST(RunningObjects, AreFoundByClassUntilRevoked) {
  Ptr<tally::ITally> host = tally::MakeTally();
  Ptr<IUnknown> found;
  EXPECT_EQ(GetActiveObject(tally::kClsidTally, nullptr, found.Put()), MK_E_UNAVAILABLE);
  EXPECT_FALSE(found);

  DWORD cookie = 0;
  ASSERT_EQ(RegisterActiveObject(host.Get(), tally::kClsidTally, ACTIVEOBJECT_STRONG, &cookie),
            S_OK);
  ASSERT_EQ(GetActiveObject(tally::kClsidTally, nullptr, found.Put()), S_OK);
  // Compares the found pointer with the host through ITally to show that the same object comes
  // back.
  EXPECT_EQ(found.As<tally::ITally>().Get(), host.Get());
  // Registration is per class: another class id finds nothing.
  EXPECT_EQ(GetActiveObject(tally::kClsidTallyPage, nullptr, found.Put()), MK_E_UNAVAILABLE);

  ASSERT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
  EXPECT_EQ(GetActiveObject(tally::kClsidTally, nullptr, found.Put()), MK_E_UNAVAILABLE);
  // A cookie is valid only once; revoking it a second time is refused.
  EXPECT_EQ(RevokeActiveObject(cookie, nullptr), E_INVALIDARG);
}

TEST(RunningObjects, AStrongRegistrationKeepsTheObjectAlive) {
  DWORD cookie = 0;
  {
    Ptr<tally::ITally> host = tally::MakeTally();
    ASSERT_EQ(host->put_Total(77), S_OK);
    ASSERT_EQ(RegisterActiveObject(host.Get(), tally::kClsidTally, ACTIVEOBJECT_STRONG, &cookie),
              S_OK);
  }
  // The host pointer has gone out of scope here, so only the strong registration's reference keeps
  // the object alive.
  Ptr<IUnknown> found;
  ASSERT_EQ(GetActiveObject(tally::kClsidTally, nullptr, found.Put()), S_OK);
  LONG total = 0;
  ASSERT_EQ(found.As<tally::ITally>()->get_Total(&total), S_OK);
  EXPECT_EQ(total, 77);
  ASSERT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
}

}  // namespace
}  // namespace com
