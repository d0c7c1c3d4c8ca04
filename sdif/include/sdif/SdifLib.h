// Everything the SDIF library offers, for callers that read and write whole files.
#pragma once

#include "sdif/sdif.h"

#include "sdif/SdifFGet.h"
#include "sdif/SdifFPut.h"
#include "sdif/SdifFRead.h"
#include "sdif/SdifFScan.h"
#include "sdif/SdifFWrite.h"
#include "sdif/SdifInit.h"
#include "sdif/SdifQuery.h"
#include "sdif/SdifReadSimple.h"
#include "sdif/SdifSelect.h"
#include "sdif/SdifTextScan.h"
