// The parts around the tovel box's views (toolbar, tabs, buffer chooser, domain scroll bar, domain
// and range rulers) and the region, cursor, split bars and tool: their property setters, the
// attribute setters of their inspector categories, and their messages.
#pragma once

#include "tovelbox.h"

// Property setters: 1 applied, 0 no such property, -1 bad arguments. The region and cursor
// setters never answer 0 and the split setter answers -1 for an unknown word.
int tovel_set_toolbar_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_tabs_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_bufferchooser_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_domainscrollbar_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_domainruler_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_rangeruler_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_region_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_cursor_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_split_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);

// Attribute setters: atoms that do not fit are ignored.
#define TOVEL_ATTRIBUTE_SETTER(name) \
  t_max_err tovel_set_attribute_##name(tovel_st *x, t_object *attr, long ac, t_atom *av)
TOVEL_ATTRIBUTE_SETTER(toolbar_visible);
TOVEL_ATTRIBUTE_SETTER(toolbar_position);
TOVEL_ATTRIBUTE_SETTER(toolbar_size);
TOVEL_ATTRIBUTE_SETTER(toolbar_bgcolor);
TOVEL_ATTRIBUTE_SETTER(tabs_visible);
TOVEL_ATTRIBUTE_SETTER(tabs_position);
TOVEL_ATTRIBUTE_SETTER(tabs_size);
TOVEL_ATTRIBUTE_SETTER(bufferchooser_visible);
TOVEL_ATTRIBUTE_SETTER(bufferchooser_position);
TOVEL_ATTRIBUTE_SETTER(bufferchooser_size);
TOVEL_ATTRIBUTE_SETTER(bufferchooser_fgcolor);
TOVEL_ATTRIBUTE_SETTER(bufferchooser_bgcolor);
TOVEL_ATTRIBUTE_SETTER(domainscrollbar_visible);
TOVEL_ATTRIBUTE_SETTER(domainscrollbar_size);
TOVEL_ATTRIBUTE_SETTER(domainscrollbar_color);
TOVEL_ATTRIBUTE_SETTER(domainruler_visible);
TOVEL_ATTRIBUTE_SETTER(domainruler_position);
TOVEL_ATTRIBUTE_SETTER(domainruler_unit);
TOVEL_ATTRIBUTE_SETTER(domainruler_size);
TOVEL_ATTRIBUTE_SETTER(domainruler_grid);
TOVEL_ATTRIBUTE_SETTER(domainruler_fgcolor);
TOVEL_ATTRIBUTE_SETTER(domainruler_bgcolor);
TOVEL_ATTRIBUTE_SETTER(rangeruler_visible);
TOVEL_ATTRIBUTE_SETTER(rangeruler_size);
TOVEL_ATTRIBUTE_SETTER(rangeruler_grid);
TOVEL_ATTRIBUTE_SETTER(region_bounds);
TOVEL_ATTRIBUTE_SETTER(region_color);
TOVEL_ATTRIBUTE_SETTER(cursor_position);
TOVEL_ATTRIBUTE_SETTER(cursor_visible);
TOVEL_ATTRIBUTE_SETTER(cursor_size);
TOVEL_ATTRIBUTE_SETTER(cursor_color);
TOVEL_ATTRIBUTE_SETTER(split_visible);
TOVEL_ATTRIBUTE_SETTER(split_size);
TOVEL_ATTRIBUTE_SETTER(split_color);
#undef TOVEL_ATTRIBUTE_SETTER
// Reads the editor's cursor position back into the record and answers it (an error when the
// answer's atom cannot be allocated).
t_max_err tovel_get_attribute_cursor_position(tovel_st *x, t_object *attr, long *ac, t_atom **av);

// Adds the messages of these parts to the box class.
void tovel_class_init_bars(t_class *c);
