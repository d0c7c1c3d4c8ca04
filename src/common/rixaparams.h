// Track-parameter keywords ("@matrixcols 3 @timetagged yes ...") parsed into one parameter set
// that the track creators and importers read.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "rixareference.h"

// A track description (every field unset until a keyword sets it) and the SDIF selection text.
// Owns what the description owns; `selection` points at symbol text or a literal (never freed).
typedef struct RixaTrackParamsSt {
  RixaTrackDescriptionSt desc;
  const char *selection;  // "" by default
  int32_t refused;        // keyword arguments refused (and reported) by the parses so far
} RixaTrackParamsSt;

// Keyword numbers.
enum {
  RIXA_PARAM_UNKNOWN = 0,
  RIXA_PARAM_NAME,
  RIXA_PARAM_MAXSIZE,
  RIXA_PARAM_MATRIXROWS,
  RIXA_PARAM_MATRIXCOLS,
  RIXA_PARAM_MATRIXROWSVAR,
  RIXA_PARAM_MATRIXCOLNAMES,
  RIXA_PARAM_TIMETAGGED,
  RIXA_PARAM_SAMPLERATE,
  RIXA_PARAM_SAMPLEPERIOD,
  RIXA_PARAM_SAMPLEOFFSET,
  RIXA_PARAM_EXTRADATA,
  RIXA_PARAM_INFO,
  RIXA_PARAM_SELECTION
};

// Returns 1, or 0 when memory runs out (nothing to deinit then).
int maxrixaTrackParams_init(RixaTrackParamsSt *params);
void maxrixaTrackParams_deinit(RixaTrackParamsSt *params);
// Parses the keywords among the atoms (atoms before the first keyword are the caller's); bad
// arguments are reported as errors of obj (the console when null) and leave their field unset.
// Returns the number of argument atoms that followed keywords.
long maxrixaTrackParams_parse(RixaTrackParamsSt *params, long argc, const t_atom *argv, t_object *obj);
// Position of the first symbol atom beginning with "@" and its keyword number (0 when unknown);
// argc and -1 when there is none.
long getNextKeyWord(long argc, const t_atom *argv, int *keyword);
