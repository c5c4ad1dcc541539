// A module loaded by the resource tests: its bitmap 130 differs from the test
// program's own.

extern "C" __attribute__((visibility("default"))) int GdiResourceModuleMarker() {
  return 130;
}
