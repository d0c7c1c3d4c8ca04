// The data-access tables of the waveform views: "wave" and "buffer_wave" (one series of sampled
// values) and "multiwave" and "buffer_multiwave" (one series per frame element or channel). The
// views read them; the host glue fills them.
#pragma once

#include "ZenkGuiInterface.h"

/// "wave" and "buffer_wave": one series of sampled values (buffer_wave: channel 0). Static records
/// of the glue; the views keep their address. Every operation takes (object, data) first.
typedef struct _zenkGuiInterfaceWave {
  _zenk_guiInterface head;
  int (*get_size)(void *object, void *data);
  /// Sample i of series k is (*pointer)[i * *stride]; null and size 0 when it cannot be read.
  /// Valid only inside a lock_data bracket.
  void (*get_ptr)(void *object, void *data, int k, float **pointer, int *size, int *stride);
  void (*release_ptr)(void *object, void *data);
  void (*get_min_max_values)(void *object, void *data, int k, double *min, double *max);
  void (*interpolate)(void *object, void *data, int k, int from, int to, double startValue, double endValue);
  void (*increment)(void *object, void *data, int k, int from, int to, double delta);
  void (*set)(void *object, void *data, int k, int index, double value);
  void (*shift_data)(void *object, void *data, int k, int from, int count);
  void (*delete_interval)(void *object, void *data, int k, int from, int to);
} _zenkGuiInterfaceWave;

/// "multiwave" and "buffer_multiwave": one series per frame element (per buffer channel).
typedef struct _zenkGuiInterfaceMultiwave {
  _zenk_guiInterface head;
  int (*get_waves_num)(void *object, void *data);
  int (*get_size)(void *object, void *data);
  void (*get_ptr)(void *object, void *data, int k, float **pointer, int *size, int *stride);
  void (*release_ptr)(void *object, void *data);
  void (*get_min_max_values)(void *object, void *data, int k, double *min, double *max);
  void (*interpolate)(void *object, void *data, int k, int from, int to, double startValue, double endValue);
  void (*increment)(void *object, void *data, int k, int from, int to, double delta);
  /// The inner single-wave view's object and table; the wave's title into the caller's buffer of
  /// 1024 bytes that *name points to. Buffer tables leave the outputs as they were.
  void (*get_wave)(void *object, void *data, int k, void **innerObject, _zenk_guiInterface **table,
                   char **name);
  /// An interned text that stays valid.
  const char *(*get_wave_name)(void *object, void *data, int k);
  void (*set)(void *object, void *data, int k, int index, double value);
  void (*shift_data)(void *object, void *data, int from, int count);
  void (*delete_interval)(void *object, void *data, int from, int to);
} _zenkGuiInterfaceMultiwave;
