// A shared library that is no server module: it lacks the class-object
// exports, so loading it as one must fail with a clear error.

extern "C" int VarnexNotAServer() {
  return 0;
}
