// The colour graphics adapter. Its state is the Adapter, which the backends
// show. Private to platform/.
#pragma once

#include <cstdint>

#include "platform/host/backend.h"

namespace pc {

// Clears the adapter as a mode set does.
void clear_adapter(Adapter& adapter, int mode);
// The colour that a pixel value 0 to 3 shows with the adapter's palette and
// background (the host's renderer knows the colours).
uint32_t adapter_pixel_colour(const Adapter& adapter, int pixel_value);

}  // namespace pc
