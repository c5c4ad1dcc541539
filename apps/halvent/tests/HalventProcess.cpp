/*
 * Supplies the Halvent program's path, taken from the HALVENT_PATH macro.
 */
#include "apps/halvent/tests/HalventProcess.h"

namespace halvent_test {

std::string HalventProgram() {
  return HALVENT_PATH;
}

}  // namespace halvent_test
