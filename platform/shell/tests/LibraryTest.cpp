/*
 * Tests the shell's library loader with a plug-in whose start and end entries call back into this
 * program through LoaderTestRecord. The callback appends each entry call and the handle it got to
 * g_events, and it returns g_startResult, which lets a test make a start fail. SetUp resets both,
 * so each test sees only its own events. The tests check counted loading and freeing, the handle's
 * file name and exports, the mapping state through dlopen, and the error texts.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/Library.h"
#include "platform/shell/Shell.h"

namespace {

// One entry call: "start" or "end", and the handle the library was given.
struct Event {
  std::string what;
  HMODULE self;
};
std::vector<Event> g_events;
BOOL g_startResult = TRUE;

bool IsMapped(const char* path) {
  // RTLD_NOLOAD only reports a library that is already mapped and loads nothing. The handle it
  // returns holds a reference, so it is closed at once to leave the count unchanged.
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) ::dlclose(handle);
  return handle != nullptr;
}

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_startResult = TRUE;
  }
};

}  // namespace

// Called by the test library's entries (the program exports it).
extern "C" BOOL LoaderTestRecord(const char* event, HMODULE self) {
  g_events.push_back({event, self});
  return g_startResult;
}

// Loading counts like a reference count: the start entry runs only on the first load and the end
// entry only on the last free, each with the same handle LoadLibraryA returned.
TEST_F(LibraryTest, StartRunsOnFirstLoadAndEndOnLastFree) {
  const HMODULE first = shell::LoadLibraryA(STARTEND_LIBRARY);
  ASSERT_NE(first, nullptr) << shell::LastLoadErrorText();
  ASSERT_EQ(g_events.size(), 1U);
  EXPECT_EQ(g_events[0].what, "start");
  EXPECT_EQ(g_events[0].self, first);

  char name[MAX_PATH] = {};
  ASSERT_GT(shell::GetModuleFileNameA(first, name, MAX_PATH), 0U);
  // The file name of a library handle is the path it was loaded by.
  EXPECT_EQ(std::string(name), STARTEND_LIBRARY);

  using AnswerFn = int (*)();
  const auto answer = reinterpret_cast<AnswerFn>(shell::GetProcAddress(first, "LoaderTestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // An address inside the library's code maps back to the library's handle.
  EXPECT_EQ(shell::ModuleFromAddress(reinterpret_cast<const void*>(answer)), first);
  EXPECT_EQ(shell::GetProcAddress(first, "NoSuchExport"), nullptr);

  // A second load returns the same handle and only adds a use.
  EXPECT_EQ(shell::LoadLibraryA(STARTEND_LIBRARY), first);
  EXPECT_EQ(g_events.size(), 1U) << "a second load starts nothing";
  EXPECT_TRUE(shell::FreeLibrary(first));
  EXPECT_EQ(g_events.size(), 1U) << "one use is left";
  EXPECT_TRUE(IsMapped(STARTEND_LIBRARY));

  EXPECT_TRUE(shell::FreeLibrary(first));
  ASSERT_EQ(g_events.size(), 2U);
  EXPECT_EQ(g_events[1].what, "end");
  EXPECT_EQ(g_events[1].self, first);
  EXPECT_FALSE(IsMapped(STARTEND_LIBRARY));
  // After the last free the handle is dead: another free fails and symbol lookups give null.
  EXPECT_FALSE(shell::FreeLibrary(first)) << "the handle is gone";
  EXPECT_EQ(shell::GetProcAddress(first, "LoaderTestAnswer"), nullptr);

  // Loaded again, it starts again.
  const HMODULE again = shell::LoadLibraryA(STARTEND_LIBRARY);
  ASSERT_NE(again, nullptr);
  // The third event is a fresh "start", and the free adds the fourth, an "end".
  EXPECT_EQ(g_events.size(), 3U);
  EXPECT_TRUE(shell::FreeLibrary(again));
  EXPECT_EQ(g_events.size(), 4U);
}

TEST_F(LibraryTest, RefusedStartUnloadsWithoutEnd) {
  // A refused start fails the load, records "start" with no "end" and leaves nothing mapped, so
  // the next load with the start allowed succeeds.
  g_startResult = FALSE;
  EXPECT_EQ(shell::LoadLibraryA(STARTEND_LIBRARY), nullptr);
  ASSERT_EQ(g_events.size(), 1U);
  EXPECT_EQ(g_events[0].what, "start");
  EXPECT_NE(shell::LastLoadErrorText().find("refused to start"), std::string::npos);
  EXPECT_FALSE(IsMapped(STARTEND_LIBRARY));

  g_startResult = TRUE;
  const HMODULE module = shell::LoadLibraryA(STARTEND_LIBRARY);
  ASSERT_NE(module, nullptr) << "a refused start leaves nothing behind";
  EXPECT_TRUE(shell::FreeLibrary(module));
}

TEST_F(LibraryTest, LibraryWithoutEntriesAndFailures) {
  // A library without entries loads and frees with no events. The remaining calls check that a
  // failed load gives null with an error text naming the cause, and that null paths and null
  // handles simply fail.
  const HMODULE plain = shell::LoadLibraryA(PLAIN_LIBRARY);
  ASSERT_NE(plain, nullptr) << shell::LastLoadErrorText();
  EXPECT_NE(shell::GetProcAddress(plain, "VarnexNotAServer"), nullptr);
  EXPECT_TRUE(shell::FreeLibrary(plain));

  EXPECT_EQ(shell::LoadLibraryA("/nonexistent/libnothing.so"), nullptr);
  EXPECT_NE(shell::LastLoadErrorText().find("/nonexistent/libnothing.so not found"),
            std::string::npos);
  EXPECT_EQ(shell::LoadLibraryA(STARTEND_SOURCE), nullptr) << "a text file is no library";
  EXPECT_NE(shell::LastLoadErrorText().find("cannot be loaded"), std::string::npos);
  EXPECT_EQ(shell::LoadLibraryA(nullptr), nullptr);
  EXPECT_FALSE(shell::FreeLibrary(nullptr));
  EXPECT_TRUE(g_events.empty());
}
