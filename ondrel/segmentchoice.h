// What a marker-segmented synthesiser plays at each onset, worked out without the host: the marker
// index given by message, the marker a moving play head reaches next, how a position message moves
// the head, and the period, duration and offset of the segment in the engine's units.
#pragma once

#include <cstdint>

// An index in 0..count-1 for any index, negative ones counting from the last marker; -1 when there
// is no marker.
int32_t segmentChoice_wrapIndex(int32_t index, int32_t count);

// How a "position" to target over a ramp moves the head (positions and the ramp in output samples at
// the audio rate). A ramp shorter than one sample, or one to where the head already is, is a jump.
struct SegmentHeadMove {
  bool jump;
  double speed;  // head frames per output sample; 0 for a jump
  double begin;  // play segment: the head stops at the target
  double end;
};
SegmentHeadMove segmentChoice_moveHead(double current, double target, double ramp);

// The marker a play head at posMs (ms of source, moving at speed ms per ms of output) plays next.
// times: count marker times in ms, ascending. A head that stands (speed 0, or at the bound it stops
// at) plays the marker it stands on once: again only after another marker (lastIndex).
struct SegmentHeadChoice {
  int32_t index;    // marker to play; -1: none
  bool setsPeriod;  // false past the last marker: the period stays as it was
  double period;    // engine period from now on: 0 (no more onsets) or -1/|speed| (a segment's way)
  double waitMs;    // > 0: no grain yet, the head reaches the marker after this many ms of source
};
SegmentHeadChoice segmentChoice_followHead(const double *times, int32_t count, double posMs, double speed,
                                           double beginMs, double endMs, int32_t lastIndex,
                                           double samplesPerMs);

// The engine's period for a segment (output samples; negative: that many segment lengths): from the
// marker's column value (ms, null when there is none) times the factor, from the factor alone, or
// the fixed period in ms.
struct SegmentPeriod {
  bool relative;
  double ms;
  double factor;
};
double segmentChoice_period(const SegmentPeriod &p, const double *columnMs, double samplesPerMs);

// The engine's duration for a segment (source frames at the source's rate; negative: that many
// segment lengths), chosen as the period is.
struct SegmentDuration {
  bool relative;
  double ms;
  double factor;
};
double segmentChoice_duration(const SegmentDuration &d, const double *columnMs, double framesPerMs);
