// What the buffer index chooser asks of and reports to the editor box.
#pragma once

/// Implemented by the editor box's bridge component. Main thread only.
class IndexChooserListener {
 public:
  virtual ~IndexChooserListener() = default;
  /// The user clicked the buffer of this number (counted from 1).
  virtual void indexChanged(int number) = 0;
  /// The number of buffers.
  virtual int getNumIndexes() = 0;
  /// The current buffer, counted from 0.
  virtual int getCurrentIndex() = 0;
  /// Whether the editor runs vertically.
  virtual bool isVertical() = 0;
  /// The box should repaint.
  virtual void refresh() = 0;
};
