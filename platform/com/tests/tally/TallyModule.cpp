// The four exports of the tally test module.

#include "platform/com/tests/tally/Tally.h"

VARNEX_COM_SERVER_EXPORTS(tally::Module())
