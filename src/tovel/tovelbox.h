// The tovel box: a container holder whose box shows an editor of the container's tracks. Its
// record and the operations its units share (tovelext: class and lifecycle; tovelbridge: the
// component that joins box and editor; tovelpaint: off-screen painting, refresh and input;
// tovelviews: the views of the tracks).
#pragma once

#include <stdint.h>

#include <vector>

#include "audiobuffer.h"
#include "host/host.h"
#include "host/jbox.h"
#include "maxrixaholder.h"

namespace juce {
class Image;
class ModifierKeys;
}  // namespace juce
class TovelEditorContainer;
struct TovelPending;

// At most this many tracks get a view, and this many views a change kind.
enum { TOVEL_MAX_VIEWS = 256 };

// Change kinds recorded per view until the next refresh.
enum {
  TOVEL_CHANGE_NONE = 0,
  TOVEL_CHANGE_APPEND = 1,
  TOVEL_CHANGE_ADD = 2,
  TOVEL_CHANGE_REMOVE = 3,
  TOVEL_CHANGE_OTHER = 4
};

// The refresh clock's delay at creation and its floor (ms); 0 stops the automatic refresh.
#define TOVEL_REFRESH_DELAY_DEFAULT 120.0f
#define TOVEL_REFRESH_DELAY_MIN 40.0f

// Editor settings kept by the box and saved with the patch: the attributes' fields. Colours are
// red, green, blue and alpha from 0 to 1. Positions: top 0, bottom 1, left 2, right 3 (the tabs
// and the domain ruler: 0 top, 1 the other side); units: ms 0, s 1, min 2.
typedef struct TovelSettings {
  int32_t orientation;  // 0 horizontal, 1 vertical
  int32_t layout;       // 0 superposed, 1 juxtaposed
  float opacity;
  double domainMin, domainMax;  // "domain_bounds" reads both, in this order
  double bgcolor[4];
  int32_t alignViewBounds;
  int32_t toolbarVisible, toolbarPosition, toolbarSize;
  double toolbarBgcolor[4];
  int32_t tabsVisible, tabsPosition, tabsSize;
  double tabsBgcolor[4];  // no attribute: set by the "tabs" message only
  int32_t chooserVisible, chooserPosition, chooserSize;
  double chooserFgcolor[4], chooserBgcolor[4];
  int32_t dscrollVisible, dscrollSize;
  double dscrollColor[4];
  int32_t rulerVisible, rulerPosition, rulerSize, rulerGrid, rulerUnit;
  double rulerBgcolor[4], rulerFgcolor[4];
  int32_t rangeVisible, rangeSize, rangeGrid;
  float regionBounds[2];
  double regionColor[4];
  float cursorPosition;
  int32_t cursorVisible, cursorSize;
  double cursorColor[4];
  int32_t splitVisible, splitSize;
  double splitColor[4];
} TovelSettings;

// The box record. The holder part comes first (its box header first of all), as the host and the
// holder glue read it. Everything runs on the host's main thread except where a field says
// otherwise: the clock fires on the scheduler thread, and listeners may run on any thread.
typedef struct tovel_st {
  RixaHolderSt holder;
  TovelEditorContainer *bridge;  // owned: the component tree painted into the box
  int8_t selfAttached;           // attached to its own notices (at the first paint)
  t_linklist *views;             // the patcher views the box was painted in and is attached to
  int32_t windowResize;          // follow the window's size ("windresize")
  int32_t margins[4];            // patching right and bottom, presentation right and bottom
  int32_t outputValues, outputMouse;
  int32_t trackEntries;                       // entries of the two tables below
  t_symbol *interfaceNames[TOVEL_MAX_VIEWS];  // per track, the interface of its view
  t_symbol *configTexts[TOVEL_MAX_VIEWS];     // per track, its own configuration text or ""
  t_clock *refreshClock;                      // runs tovel_polling
  float refreshDelay;                         // ms; 0: no automatic refresh
  int32_t dirty;                              // atomic: repaint at the next refresh
  int32_t viewsChanged;                       // atomic: change kinds are pending
  int32_t changeKinds[TOVEL_MAX_VIEWS];       // atomic, per view index
  RixaTrackSt *shownTracks[TOVEL_MAX_VIEWS];  // atomic, per view index: its track, for listeners
  t_buffer *audioBuffer;          // the buffer~ of the audio view, at view 0; null while there is none
  AudioBufferReference audioRef;  // the buffer~ or polybuffer named like the container
  TovelPending *pending;          // owned: track changes and inserts waiting for the main thread
  TovelSettings settings;
  t_symbol *savedViewConfigs[TOVEL_MAX_VIEWS];  // "viewconfig", one text per track view
  int32_t savedViewConfigCount;
  t_symbol *savedAudioConfig;  // "audiobuffergui_config", or null
  int32_t selectedView;        // the view index the inspector's view attributes show
  int8_t containerSwitch;      // atomic: on while "refer" or a name change runs
  t_qelem *inspectorTask, *inputRepaintTask, *repaintTask, *refreshTask;
  t_jsurface *surface;     // host surface over the image's pixels, or null
  juce::Image *image;      // owned: the last painting of the component tree, or null
  t_critical imageRegion;  // guards image and surface
} tovel_st;

// ---- flags and change kinds, written from any thread

void tovel_set_dirty(tovel_st *x);
void tovel_set_view_changed(tovel_st *x, int view, int kind);

// ---- painting, refresh and input (tovelpaint.cpp)

// Paints the component tree into the off-screen image and remakes the surface over it.
void tovel_update_offscreen(tovel_st *x);
// The repaint task: off-screen update and a redraw request.
void tovel_repaint(tovel_st *x);
void tovel_repaint_after_mouse(tovel_st *x);
void tovel_refresh(tovel_st *x);
void tovel_polling(tovel_st *x);
void tovel_rebounds_container(tovel_st *x, t_object *patcherview);
void tovel_paint(tovel_st *x, t_object *patcherview);
// The refresh delay: equal values change nothing, 0 stops the clock, others are raised to the floor.
void tovel_set_refresh_delay(tovel_st *x, float delay);
void _tovel_autoupdate(tovel_st *x, t_symbol *s, long ac, t_atom *av);
t_max_err tovel_set_attribute_autoupdate(tovel_st *x, t_object *attr, long ac, t_atom *av);
// Host modifier bits and key codes in the editors' terms.
int tovel_modifiers(long hostModifiers);
int tovel_key_code(long hostKeyCode);
void tovel_mousedown(tovel_st *x, t_object *view, t_pt pt, long modifiers);
void tovel_mousedrag(tovel_st *x, t_object *view, t_pt pt, long modifiers);
void tovel_mouseup(tovel_st *x, t_object *view, t_pt pt, long modifiers);
void tovel_mousemove(tovel_st *x, t_object *view, t_pt pt, long modifiers);
void tovel_mouseenter(tovel_st *x, t_object *view, t_pt pt, long modifiers);
void tovel_mouseexit(tovel_st *x, t_object *view, t_pt pt, long modifiers);
void tovel_dblclick(tovel_st *x, t_object *view, t_pt pt, long modifiers);
void tovel_mousedragdelta(tovel_st *x, t_object *view, t_pt pt, long modifiers);
void tovel_mousewheel(tovel_st *x, t_object *view, t_pt pt, long modifiers, double xInc, double yInc);
long tovel_key(tovel_st *x, t_object *view, long keycode, long modifiers, long textCharacter);

// ---- views of the tracks (tovelviews.cpp)

// Fills the per-track interface names and configuration texts from the tracks of buffer 0.
void tovel_init_interfaces(tovel_st *x);
// Builds a view per track of the current buffer, registering the box on each track shown.
void tovel_reinit_editors(tovel_st *x);
// Drops every track view, with the box's listener and reference on its track.
void tovel_release_tracks(tovel_st *x);
// Applies a configuration text to the view at that index.
void tovel_set_view_config_from_string(tovel_st *x, int view, t_symbol *text);
// A hidden view restored in front gives the front to the first shown view: a view in front is
// never hidden when it is saved.
void tovel_front_shown_view(tovel_st *x);
// Every track's own configuration text to its view.
void tovel_apply_track_configs(tovel_st *x);
// Listeners: they record change kinds and defer view work to the main thread.
void tovel_container_callback(void *box, RixaContainerSt *container, int32_t code, int32_t index,
                              t_atom *subject);
void tovel_track_callback(void *box, RixaTrackSt *track, int32_t code, t_atom *subject);
// Points the views at the tracks of the holder's buffer index.
void tovel_change_current_bufferindex_delayed(tovel_st *x, t_symbol *s, long ac, t_atom *av);
// Sets the audio buffer; when live, creates, re-points or removes the audio view.
void tovel_update_audio_buffer(tovel_st *x, t_buffer *buffer, bool live);
// The audio buffer, when the box has none yet: its name is looked up again now.
void tovel_look_for_audio_buffer(tovel_st *x);
// The audio-buffer reference's callback.
void audioBufferCallback(t_object *box, int code);
// Switches a view's interface: atoms view, object, data (objects), asked, current (symbols).
void tovel_change_interface_delayed(tovel_st *x, t_symbol *s, long ac, t_atom *av);
// The pending-work record: made with the box, and dropped with the references it holds.
void tovel_pending_new(tovel_st *x);
void tovel_pending_free(tovel_st *x);

// ---- attributes and global settings (tovelattributes.cpp)

// The settings' values at creation.
void tovel_init_settings(tovel_st *x);
// Declares the box's attributes, their messages and the queries.
void tovel_class_init_attributes(t_class *c);
// Colour arguments of messages: three ints 0 to 255 or three floats 0 to 1, an optional alpha;
// 1 with rgba filled (components held to 0 to 1), -1 when they do not fit.
int tovel_colour_arguments(long ac, t_atom *av, double rgba[4]);
// Property setters of the editor's parts answer 1 (applied), 0 (no such property) or -1 (bad
// arguments).
typedef int (*TovelPropertySetter)(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_domain_property(tovel_st *x, t_symbol *property, long ac, t_atom *av);
int tovel_set_bgcolor(tovel_st *x, long ac, t_atom *av);
// What the box draws of a setting whose part has a look of its own until one is set
// ("toolbar_bgcolor", "split_color", "region_color", "cursor_visible"), as the attribute answers
// it; false for another name or without an editor.
bool tovel_drawn_setting(tovel_st *x, const char *name, std::vector<t_atom> *out);
// Whether the atoms (a colour 0..1, or a number) are what the box draws of that setting already:
// setting an attribute to its own answer changes nothing.
bool tovel_drawn_setting_is(tovel_st *x, const char *name, long ac, t_atom *av);

// ---- view messages, view attributes and saved view configurations (tovelviewmessages.cpp)

// Declares "view", "getview", the inspector's view attributes and the saved view configurations.
void tovel_class_init_view_messages(t_class *c);
// Sets a view property by view number ("~" is 0, every view -1): the property table's answer, or
// -2 when the audio view is named and the box has none.
int tovel_set_view_property(tovel_st *x, int number, t_symbol *word, long ac, t_atom *av);
// The enumerations and enabled states of the view attributes, for the selected view's kind.
void tovel_init_view_attributes(tovel_st *x);
// The enumeration of "view_track": the views' names.
void tovel_init_inspector_track_attribute(tovel_st *x);
// The inspector task: both of the above.
void tovel_init_inspector(tovel_st *x);

// ---- class and lifecycle (tovelext.cpp)

// Window-resize mode: 1 keeps the box's distances to the first view's window edges.
void tovel_resize_with_window(tovel_st *x, long mode);
void tovel_measure_margins(tovel_st *x);
// Sends selector and atoms out of the box's outlet; the bridge defers it to the main thread.
void tovel_outlet_deferred(tovel_st *x, t_symbol *s, short ac, t_atom *av);
// The container the box holds, or null.
RixaContainerSt *tovel_container(tovel_st *x);
