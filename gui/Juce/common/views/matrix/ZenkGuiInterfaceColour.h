// The data-access tables of the colour-map views: how the pixels view reads and edits a track's
// (or a buffer~'s) vectors and how the sonogram view reads spectra. The host glue fills one static
// record of each layout; the views know their data only through them.
#pragma once

#include "ZenkGuiInterface.h"

// "pixels" and "buffer_pixels": each frame's vector as a column of coloured cells.
typedef struct _zenk_guiInterfacePixels {
  _zenk_guiInterface head;
  int (*get_length)(void *object, void *data);
  int (*get_size)(void *object, void *data);
  void (*get_values)(void *object, void *data, float **values);
  double (*get_value)(void *object, void *data, int frame, int i);
  void (*set_value)(void *object, void *data, int frame, int i, double value);
  void (*release_values)(void *object, void *data);
  double (*get_max_value)(void *object, void *data);
  double (*get_min_value)(void *object, void *data);
} _zenk_guiInterfacePixels;

// "sonogram": sampled tracks as one block, time-tagged ones frame by frame through frame handles
// (an int frame index, -1 for none).
typedef struct _zenk_guiInterfaceSono {
  _zenk_guiInterface head;
  int (*get_length)(void *object, void *data);
  int (*get_spectrum_size)(void *object, void *data);
  double (*get_duration)(void *object, void *data);
  void (*get_values)(void *object, void *data, int *frames, int *spectrumSize, float **values);
  void (*release_values)(void *object, void *data);
  int (*is_vector)(void *object, void *data);
  int (*get_first)(void *object, void *data, double *time, int *spectrumSize, int *frameCount,
                   float **values);
  int (*get_by_time)(void *object, void *data, double time, double *frameTime, int *zero, int *spectrumSize,
                     int *frameCount, float **values);
  int (*get_next)(void *object, void *data, int handle, double *frameTime, int *zero, int *spectrumSize,
                  int *frameCount, float **values);
  int (*get_prev)(void *object, void *data, int handle, double *frameTime, int *zero, int *spectrumSize,
                  int *frameCount, float **values);
  int (*get_null)(void *object, void *data);
} _zenk_guiInterfaceSono;
