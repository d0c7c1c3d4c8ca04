// Everything of the container library in one include.
#pragma once

#include "rixacontainer.h"
#include "rixahash.h"
#include "rixareference.h"
#include "rixatext.h"
#include "rixatrack.h"
