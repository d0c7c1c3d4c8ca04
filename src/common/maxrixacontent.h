// The holder's "content" attribute: saved container content (rixacontent.h) read and written
// under the container's lock, with the holder's embed mode and messages.
#pragma once

#include "maxrixaholder.h"
#include "rixacontent.h"
