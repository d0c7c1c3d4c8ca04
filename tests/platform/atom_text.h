// Test helper shared by the stand-in's tests: atoms in the host's text form, to compare with lines.
#pragma once

#include <string>

#include "host/host.h"

inline std::string atomsText(long ac, const t_atom *av) {
  long size = 0;
  char *t = nullptr;
  atom_gettext(ac, av, &size, &t, 0);
  std::string s = t ? t : "";
  sysmem_freeptr(t);
  return s;
}
