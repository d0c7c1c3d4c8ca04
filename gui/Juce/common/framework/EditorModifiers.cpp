// The host's modifier bits to the editors' word.
#include "EditorModifiers.h"

// Translates host bits through a table, because the key bits are placed differently in the two
// words.
EditorModifiers EditorModifiers::fromHost(long hostBits) {
  static const struct {
    long host;
    int editor;
  } table[] = {
      {0x01, command},    {0x02, shift},       {0x04, control},      {0x08, alt},
      {0x10, leftButton}, {0x20, rightButton}, {0x40, middleButton}, {0x80, rightButton | control},
  };
  int flags = 0;
  // Matching rows add up: 0x82 gives 1 | 34 = 35.
  for (const auto &row : table)
    if (hostBits & row.host) flags |= row.editor;
  return EditorModifiers(flags);
}
