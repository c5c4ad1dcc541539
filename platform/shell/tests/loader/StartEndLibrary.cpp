// A plug-in library with both lifetime entries; each reports to the test
// program that loaded it, which also decides whether the start succeeds.

#include "platform/Types.h"

extern "C" BOOL LoaderTestRecord(const char* event, HMODULE self);

extern "C" BOOL VarnexLibraryStart(HMODULE self) {
  return LoaderTestRecord("start", self);
}

extern "C" void VarnexLibraryEnd(HMODULE self) {
  LoaderTestRecord("end", self);
}

extern "C" int LoaderTestAnswer() {
  return 42;
}
